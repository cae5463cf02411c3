/*
 * Draws a four-colour 2 x 2 texture, enlarged four times, and prints the pixels around it as
 * letters for reading by eye.
 */
#include <gtest/gtest.h>
#include "RenderTestSupport.h"
#include "engine/scene/Sprite.h"
TEST(Probe, Dump) {
    auto r = engine::createSoftwareRenderer(40, 24);
    auto* t = engine::Texture2D::createWithPixels(2, 2, rendertest::makePixels(2, 2, [](int x, int y) {
        return y == 0 ? (x == 0 ? engine::Color4B(255,0,0,255) : engine::Color4B(0,255,0,255)) : (x == 0 ? engine::Color4B(0,0,255,255) : engine::Color4B(255,255,255,255)); }));
    t->setAliasTexParameters();
    auto* s = engine::Sprite::createWithTexture(t);
    s->setScale(4); s->setPosition(20, 12);
    engine::DrawContext root; root.renderer = r.get();
    // Flips y for a frame 24 high: y becomes 24 - y, so the sprite's 12 stays 12.
    root.transform = engine::AffineTransform{1, 0, 0, -1, 0, 24};
    r->beginFrame(engine::Color4B(0,0,0,255));
    s->visit(root);
    r->endFrame();
    auto f = rendertest::readFrame(*r);
    // White is tested first, since it also has red set.
    for (int y = 6; y < 18; ++y) { for (int x = 14; x < 26; ++x) { auto c = f.at(x,y); printf("%c", c.r&&c.g&&c.b?'W':c.r?'R':c.g?'G':c.b?'B':'.'); } printf("\n"); }
    engine::AutoreleasePool::current().drain();
}
