/*
 * Draws a sprite frame, or a part of it, as one textured quad. The create functions and texture
 * setters all end in a SpriteFrame, and the setters meet in setSpriteFrame, which swaps the
 * retained frame and takes its original size as content size. At draw time drawPart works back
 * from node space to picture space, clips to the trimmed picture and returns to node space for the
 * vertices, so flips, stretching and trimming combine in one place.
 */
#include "engine/scene/Sprite.h"

#include <algorithm>

#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"

namespace engine {

Sprite* Sprite::create() { return createWithInit<Sprite>(); }

Sprite* Sprite::create(const std::string& filename) {
    return createWithTexture(TextureCache::getInstance()->addImage(filename));
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh())));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    // A null frame passes through: createWithSpriteFrame answers it with null, as it does for a
    // name the frame cache gives no frame for.
    return createWithSpriteFrame(SpriteFrame::createWithTexture(texture, rect, rotated));
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Sprite* sprite = new (std::nothrow) Sprite();
    if (sprite && sprite->initWithSpriteFrame(frame)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    // init is virtual, so a derived class's override runs here, before there is a frame.
    if (!frame || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

Sprite::~Sprite() { safeRelease(frame_); }

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    if (frame != frame_) pictureChanged();
    // Retaining first keeps the frame alive when it is the one already held.
    frame->retain();
    safeRelease(frame_);
    frame_ = frame;
    // Replaces a content size set earlier; a stretched sprite must be given its size again after
    // each frame change.
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

void Sprite::setTexture(Texture2D* texture) {
    if (!texture) return;
    setSpriteFrame(SpriteFrame::createWithTexture(
        texture, Rect(0, 0, float(texture->getPixelsWide()), float(texture->getPixelsHigh()))));
}

void Sprite::setTextureRect(const Rect& rect, bool rotated) {
    if (Texture2D* texture = getTexture()) setSpriteFrame(SpriteFrame::createWithTexture(texture, rect, rotated));
}

void Sprite::draw(const DrawContext& context) {
    drawPart(context, Rect(0, 0, getContentSize().width, getContentSize().height));
}

void Sprite::drawPart(const DrawContext& context, const Rect& part) const {
    if (!frame_ || !context.renderer || context.color.a == 0) return;
    const Size& size = getContentSize();
    Size original = frame_->getOriginalSize();
    // Mirror the part into the unflipped picture, cut it to the trimmed picture, and draw it
    // back where it belongs. The node may have been given another content size: stretch.
    float kx = original.width > 0 ? size.width / original.width : 0;
    float ky = original.height > 0 ? size.height / original.height : 0;
    // An empty content size or picture draws nothing, and toPicX and toPicY can divide by kx and
    // ky.
    if (kx <= 0 || ky <= 0) return;
    auto toPicX = [&](float x) { return (flippedX_ ? size.width - x : x) / kx; };
    auto toPicY = [&](float y) { return (flippedY_ ? size.height - y : y) / ky; };
    Rect trimmed = frame_->trimmedRectInOriginal();
    // A flip reverses the ends, hence min and max. In a 100 wide node with a 100 wide picture
    // flipped in x, the part 0 to 25 maps to 100 and 75, so px0 is 75 and px1 is 100.
    float px0 = std::min(toPicX(part.getMinX()), toPicX(part.getMaxX()));
    float px1 = std::max(toPicX(part.getMinX()), toPicX(part.getMaxX()));
    float py0 = std::min(toPicY(part.getMinY()), toPicY(part.getMaxY()));
    float py1 = std::max(toPicY(part.getMinY()), toPicY(part.getMaxY()));
    px0 = std::max(px0, trimmed.getMinX());
    px1 = std::min(px1, trimmed.getMaxX());
    py0 = std::max(py0, trimmed.getMinY());
    py1 = std::min(py1, trimmed.getMaxY());
    if (px1 <= px0 || py1 <= py0) return;
    TextureId texture = frame_->getTexture()->backendTexture(*context.renderer);
    if (!texture) return;

    const float pictureCorners[4][2] = {{px0, py0}, {px1, py0}, {px1, py1}, {px0, py1}};
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        float x = pictureCorners[i][0], y = pictureCorners[i][1];
        float u, t;
        frame_->textureCoordsAt(x - trimmed.getMinX(), y - trimmed.getMinY(), u, t);
        // Undoes toPicX: in that flipped example picture x 75 lands on 25 and x 100 on 0. The
        // texture point was taken from the unflipped x, and this is what mirrors the image.
        float lx = flippedX_ ? size.width - x * kx : x * kx;
        float ly = flippedY_ ? size.height - y * ky : y * ky;
        v[i] = context.vertex(Vec2(lx, ly), u, t);
    }
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    context.renderer->drawTriangles(texture, v, 4, indices, 6);
}

}  // namespace engine
