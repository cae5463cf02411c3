/*
 * Fills a full-screen score table once, in init: a dark layer over the visible area, a title, two
 * column captions, then a row per level with its caption and two scores. The texts go through
 * place, which fits, centres, names and attaches them, so a label that could not be made only
 * leaves a gap. The scores are read from the shared game while the rows are built, so a board
 * already up does not follow later changes.
 */
#include "shell/LocalBoard.h"

#include <string>

#include "app/RxnGame.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"

namespace shell {
namespace {

// Also bounds the indexes into hisym and hichr, so both must hold at least this many entries.
constexpr int kLevels = 5;

std::string text(const char* key) { return LocalizedString::Share()->GetString(key, -1); }

// Levels count from 0 in the code and from 1 on screen: level 0 with a text like "Level %d" gives
// "Level 1". A text without "%d" comes back unchanged.
std::string levelCaption(int level) {
    std::string format = text("txtLevel");
    const size_t at = format.find("%d");
    if (at != std::string::npos) format.replace(at, 2, std::to_string(level + 1));
    return format;
}

// Centred at (x, y), made smaller to `maxWidth` when it is wider (the sets' names are long in Thai
// and Vietnamese); shrunk whole, so the letters keep their shape.
engine::Label* place(engine::Node* parent, engine::Label* label, float x, float y, const char* name,
                     float maxWidth = 1e9f) {
    if (!label) return nullptr;
    // The width as drawn. A label may arrive with a scale of its own, so the shrink multiplies
    // that scale instead of replacing it: 120 wide with a maxWidth of 90 keeps 0.75 of both
    // scales.
    const float width = label->getContentSize().width * label->getScaleX();
    if (width > maxWidth) {
        const float shrink = maxWidth / width;
        label->setScaleX(label->getScaleX() * shrink);
        label->setScaleY(label->getScaleY() * shrink);
    }
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setPosition(x, y);
    label->setName(name);
    parent->addChild(label);
    return label;
}

}  // namespace

LocalBoard* LocalBoard::create() { return engine::createWithInit<LocalBoard>(); }

bool LocalBoard::init() {
    if (!Node::init()) return false;
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    setContentSize(size);
    addChild(engine::LayerColor::create(engine::Color4B(0, 0, 0, 225), size.width, size.height));
    const RxnGame* game = sharedGame();
    const float w = size.width, top = size.height / 2 + 62;
    place(this, LO_createLabel(text("txtHighScores"), 70, 0.2f, engine::Color3B(255, 64, 0), 255), w / 2, top,
          "title");
    // Columns: the letter set's scores (hisym), the shape set's (hichr), as the run stores them.
    const float column = w * 0.25f;
    // The column centres lie 0.27 of the width apart and a caption may take 0.25, so the two
    // captions cannot run into each other.
    place(this, LO_createLabel(text("txtModeX"), 40, 0.2f, engine::Color3B(0, 255, 255), 255), w * 0.55f, top - 20,
          "set", column);
    place(this, LO_createLabel(text("txtModeP"), 40, 0.2f, engine::Color3B(0, 255, 255), 255), w * 0.82f, top - 20,
          "set", column);
    for (int level = 0; level < kLevels; ++level) {
        // The level rows sit 38, 54, 70, 86 and 102 below the title's centre.
        const float y = top - 38 - level * 16;
        place(this, LO_createLabel(levelCaption(level), 40, 0.2f, engine::Color3B(255, 255, 255), 255), w * 0.22f, y,
              "level");
        place(this, LO_createLabel(std::to_string(game->hisym[level]), 40, 0.2f, engine::Color3B(255, 230, 0), 255),
              w * 0.55f, y, "hisym");
        place(this, LO_createLabel(std::to_string(game->hichr[level]), 40, 0.2f, engine::Color3B(255, 230, 0), 255),
              w * 0.82f, y, "hichr");
    }
    return true;
}

}  // namespace shell
