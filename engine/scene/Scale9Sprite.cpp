/*
 * Draws one sprite frame as a grid of up to nine textured quads, sent to the renderer in a single
 * call. draw turns the cap insets into three spans per axis with cut, clips each cell to the
 * trimmed picture and maps what is left onto the content rectangle. Source coordinates stay in the
 * frame's original picture, y up, until textureCoordsAt turns them into texture coordinates. The
 * frame is retained, and setting one also resets the content size.
 */
#include "engine/scene/Scale9Sprite.h"

#include <algorithm>
#include <vector>

#include "engine/scene/SpriteFrameCache.h"

namespace engine {

Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    Scale9Sprite* sprite = new (std::nothrow) Scale9Sprite();
    if (sprite && sprite->initWithSpriteFrame(frame, capInsets)) {
        sprite->autorelease();
        return sprite;
    }
    delete sprite;
    return nullptr;
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    return createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name), capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame || !Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    capInsets_ = capInsets;
    setSpriteFrame(frame);
    return true;
}

Scale9Sprite::~Scale9Sprite() { safeRelease(frame_); }

void Scale9Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    if (frame != frame_) pictureChanged();
    frame->retain();
    safeRelease(frame_);
    frame_ = frame;
    // Overwrites the content size, so a preferred size has to be set again after a frame change.
    setContentSize(frame->getOriginalSize());
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) { setShown(capInsets_, capInsets); }

Rect Scale9Sprite::getCapInsets() const {
    // One positive part is enough to count as given insets. Otherwise a 30 by 60 picture gets (10,
    // 20, 10, 20).
    if (capInsets_.size.width > 0 || capInsets_.size.height > 0 || capInsets_.origin.x > 0 ||
        capInsets_.origin.y > 0)
        return capInsets_;
    Size s = getOriginalSize();
    return Rect(s.width / 3, s.height / 3, s.width / 3, s.height / 3);
}

namespace {

// One axis of the cut: three source spans of the picture and where each one goes.
struct Spans {
    float src[4];
    float dst[4];
};

// `first` and `last` are the caps at the low and high end of a picture of length `length`,
// drawn over `target`.
Spans cut(float length, float first, float last, float target) {
    // Keeps both caps at zero or more and their sum within length, so the source cuts never run
    // backwards even when the insets reach outside the picture.
    first = std::max(0.0f, std::min(first, length));
    last = std::max(0.0f, std::min(last, length - first));
    float caps = first + last;
    // Length 30 with caps of 10 over a target of 100 keeps k at 1 and cuts the target at 0, 10,
    // 90, 100. Over a target of 10 the caps need 20, so k is 0.5 and the cuts are 0, 5, 5, 10: the
    // centre vanishes.
    float k = (caps > target && caps > 0) ? target / caps : 1;
    return Spans{{0, first, length - last, length}, {0, first * k, target - last * k, target}};
}

}  // namespace

void Scale9Sprite::draw(const DrawContext& context) {
    if (!frame_ || !context.renderer || context.color.a == 0) return;
    const Size& size = getContentSize();
    Size original = getOriginalSize();
    if (size.width <= 0 || size.height <= 0 || original.width <= 0 || original.height <= 0) return;
    TextureId texture = frame_->getTexture()->backendTexture(*context.renderer);
    if (!texture) return;

    Rect insets = getCapInsets();
    Spans xs = cut(original.width, insets.getMinX(), original.width - insets.getMaxX(), size.width);
    // Insets count from the top; node space counts from the bottom.
    Spans ys = cut(original.height, original.height - insets.getMaxY(), insets.getMinY(), size.height);
    Rect trimmed = frame_->trimmedRectInOriginal();

    std::vector<Vertex> vertices;
    std::vector<int> indices;
    vertices.reserve(36);
    indices.reserve(54);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            float sx0 = xs.src[col], sx1 = xs.src[col + 1], sy0 = ys.src[row], sy1 = ys.src[row + 1];
            float dx0 = xs.dst[col], dx1 = xs.dst[col + 1], dy0 = ys.dst[row], dy1 = ys.dst[row + 1];
            // Spans are empty where a cap is zero or the centre has been squeezed out. Skipping
            // them also keeps mapX and mapY from dividing by zero.
            if (sx1 <= sx0 || sy1 <= sy0 || dx1 <= dx0 || dy1 <= dy0) continue;
            // Only the part of this piece the trimmed picture covers has texels.
            float cx0 = std::max(sx0, trimmed.getMinX()), cx1 = std::min(sx1, trimmed.getMaxX());
            float cy0 = std::max(sy0, trimmed.getMinY()), cy1 = std::min(sy1, trimmed.getMaxY());
            if (cx1 <= cx0 || cy1 <= cy0) continue;
            // Maps by the whole piece, not the clipped one, so trimmed margins stretch along with
            // the picture. If source 10 to 20 goes to 10 to 90 and the trimmed picture starts at
            // 15, drawing starts at 50.
            auto mapX = [&](float x) { return dx0 + (x - sx0) * (dx1 - dx0) / (sx1 - sx0); };
            auto mapY = [&](float y) { return dy0 + (y - sy0) * (dy1 - dy0) / (sy1 - sy0); };
            const float corners[4][2] = {{cx0, cy0}, {cx1, cy0}, {cx1, cy1}, {cx0, cy1}};
            int base = int(vertices.size());
            for (const auto& c : corners) {
                float u, v;
                frame_->textureCoordsAt(c[0] - trimmed.getMinX(), c[1] - trimmed.getMinY(), u, v);
                vertices.push_back(context.vertex(Vec2(mapX(c[0]), mapY(c[1])), u, v));
            }
            // Two triangles per quad; base shifts the indices past the vertices of earlier pieces.
            for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
        }
    }
    if (indices.empty()) return;
    context.renderer->drawTriangles(texture, vertices.data(), int(vertices.size()), indices.data(),
                                    int(indices.size()));
}

}  // namespace engine
