// Shared by the render tests: a software frame to draw into and read back, and small image
// makers (the scratch folder is TempFolder).
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/headless/Screenshot.h"
#include "engine/backend/headless/SoftwareRenderer.h"
#include "engine/base/Geometry.h"
#include "engine/services/FileUtils.h"
#include "tests/support/DesktopMedia.h"
#include "tests/support/TempFolder.h"

namespace rendertest {

using engine::Color4B;

using PixelFn = std::function<Color4B(int x, int y)>;

inline std::vector<uint8_t> makePixels(int w, int h, const PixelFn& fn) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color4B c = fn(x, y);
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a;
        }
    return rgba;
}

inline bool writeImage(const std::string& path, int w, int h, const PixelFn& fn) {
    std::vector<uint8_t> rgba = makePixels(w, h, fn);
    return engine::writePng(path, rgba.data(), w, h);
}

inline bool writeText(const std::string& path, const std::string& text) {
    return engine::FileUtils::writeStringToFile(text, path);
}

// The last frame of a renderer, pixel by pixel.
struct Frame {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    Color4B at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
        return Color4B(p[0], p[1], p[2], p[3]);
    }
    // Pixels in [x0,x1) x [y0,y1) that satisfy `pred`.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(Color4B)>& pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pred(at(x, y)) ? 1 : 0;
        return n;
    }
};

inline Frame readFrame(engine::Renderer& renderer) {
    Frame f;
    EXPECT_TRUE(renderer.readPixels(f.rgba, f.width, f.height));
    return f;
}

inline bool near(Color4B a, Color4B b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

inline std::string str(Color4B c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

}  // namespace rendertest

#define EXPECT_COLOR_NEAR(actual, expected)                                                    \
    EXPECT_TRUE(rendertest::near((actual), (expected)))                                        \
        << "got " << rendertest::str(actual) << ", want " << rendertest::str(expected)

#include "engine/scene/Node.h"

namespace rendertest {

// Draws `node` (and its children) alone on a cleared frame, design units = frame pixels, y up.
inline Frame drawAlone(engine::Renderer& renderer, engine::Node* node,
                       Color4B clear = Color4B(0, 0, 0, 255)) {
    engine::DrawContext root;
    root.renderer = &renderer;
    root.transform = engine::AffineTransform{1, 0, 0, -1, 0, float(renderer.frameHeight())};
    renderer.beginFrame(clear);
    node->visit(root);
    renderer.endFrame();
    return readFrame(renderer);
}

// The smallest rectangle holding every pixel that satisfies `pred`; empty when there is none.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // [x0,x1) x [y0,y1), frame pixels
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

inline Box boxOf(const Frame& f, const std::function<bool(Color4B)>& pred) {
    Box b{f.width, f.height, 0, 0};
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if (pred(f.at(x, y))) {
                b.x0 = std::min(b.x0, x); b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1); b.y1 = std::max(b.y1, y + 1);
            }
    return b.x1 > b.x0 ? b : Box{};
}

}  // namespace rendertest
