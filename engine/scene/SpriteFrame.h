// SpriteFrame: one picture inside a texture, as sprite sheets describe it.
//
// `rect` is the picture's place in the texture in texture pixels (x right, y down), with the
// picture's own, unrotated width and height. A `rotated` picture is stored turned 90 degrees
// clockwise, so it covers rect.height x rect.width texels there. Sheets may trim transparent
// borders: `originalSize` is the untrimmed picture and `offset` the trimmed part's centre minus
// the original centre, y up.
#pragma once

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/scene/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // The whole texture, or part of it. An empty originalSize means untrimmed (= rect size).
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect,
                                          bool rotated = false, const Vec2& offset = Vec2(),
                                          const Size& originalSize = Size());

    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

    // The name the frame was first cached under ("" for frames made in code).
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

    // Where the trimmed picture sits inside the original one, in picture units, y up.
    Rect trimmedRectInOriginal() const;
    // Texture coordinates (0..1) of a point of the trimmed picture given in picture units from
    // its bottom-left corner, y up.
    void textureCoordsAt(float x, float y, float& u, float& v) const;

    bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
              const Size& originalSize);

private:
    Texture2D* texture_ = nullptr;   // retained
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
};

}  // namespace engine
