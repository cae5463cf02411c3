/*
 * Builds the character select once, in init, from the unlock counts held in the shared RxnGame,
 * and passes the chosen fighter on to the level select. A grid cell is a picture that slides in
 * and, for a fighter with a count above zero, a separate faceless button at the picture's final
 * place. A tap runs from the button through bind to one of the numbered handlers, and from there
 * to onPressChar, which stores the index and calls goPickLevel. Since the counts are read in init
 * alone, a change in them shows only on a newly created layer.
 */
#include "scenes/RxnPickCharLayer.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/Assets.h"
#include "app/RxnGame.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"
#include "platform/ObjCalls.h"
#include "platform/SoundHelpers.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"

namespace {

// A fighter plays with at most nine lives, so the badge never promises more.
constexpr int kMaxLives = 9;

// Switches off smoothing for the sheet that holds the named frame, so pixel art keeps hard edges
// when scaled. The setting belongs to the texture, so one frame name is enough for all frames that
// share it. The sheet must be cached first; an unknown frame is skipped.
void setSharpSheet(const char* frameName) {
    if (engine::SpriteFrame* frame = getSpriteFrame(frameName))
        if (frame->getTexture()) frame->getTexture()->setAliasTexParameters();
}

}  // namespace

RxnPickCharLayer* RxnPickCharLayer::create() { return engine::createWithInit<RxnPickCharLayer>(); }

RxnPickCharLayer::~RxnPickCharLayer() = default;

// Wraps a member function as a button callback. The callback holds a bare `this`, so it may be
// called only while the layer lives; init gives it to buttons that are the layer's own children.
SimpleButton::Callback RxnPickCharLayer::bind(Handler handler) {
    return [this, handler](engine::Ref* sender, XControlEvent kind) { (this->*handler)(sender, kind); };
}

bool RxnPickCharLayer::init() {
    if (!Layer::init()) return false;
    SwitchBgm(music_select);
    RxnGame* game = sharedGame();

    cacheSpriteFrame(tpnameui);
    setSharpSheet("btn_x4.png");
    cacheSpriteFrame(tpnamechar);
    setSharpSheet(charframess[0][0]);

    engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float W = visible.width, H = visible.height;
    const float m = playfieldMargins().m;

    if (engine::Sprite* backdrop = createSharpBox(W, H, 0, 0, 0, 0, 200, 180, 120, 255)) addChild(backdrop);

    LocalizedString* texts = LocalizedString::Share();
    if (engine::Label* heading =
            LO_createLabel(texts->GetString("txtPickChr", -1), 60, 0.2f, engine::Color3B(255, 64, 0), 255)) {
        heading->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        heading->setPosition(W / 2, H - m / 2 - 12);
        addChild(heading);
    }

    // Indexed by the grid cell k below, so the order matters: the entry at k must be the handler
    // that calls onPressChar(k). Swapping two entries would make a tap pick another fighter.
    const Handler handlers[16] = {
        &RxnPickCharLayer::onPressBtn0,  &RxnPickCharLayer::onPressBtn1,  &RxnPickCharLayer::onPressBtn2,
        &RxnPickCharLayer::onPressBtn3,  &RxnPickCharLayer::onPressBtn4,  &RxnPickCharLayer::onPressBtn5,
        &RxnPickCharLayer::onPressBtn6,  &RxnPickCharLayer::onPressBtn7,  &RxnPickCharLayer::onPressBtn8,
        &RxnPickCharLayer::onPressBtn9,  &RxnPickCharLayer::onPressBtn10, &RxnPickCharLayer::onPressBtn11,
        &RxnPickCharLayer::onPressBtn12, &RxnPickCharLayer::onPressBtn13, &RxnPickCharLayer::onPressBtn14,
        &RxnPickCharLayer::onPressBtn15,
    };
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const int k = 4 * row + column;
            // Centres the grid on W / 2 and H / 2 + 4, with columns 25 apart and rows 36 apart.
            // Cell 0 lies 37.5 left of the centre and 54 above it; cell 15 lies as far right and
            // below.
            const engine::Vec2 home(W / 2 + 25 * (column - 1.5f), H / 2 + 4 + 36 * (1.5f - row));
            engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(charframess[k][0]);
            if (picture) {
                picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                addChild(picture);
                picture->setPosition(home.x - 100, home.y);
                // The right-hand columns set off first, each picture a little at random.
                const float delay = (6 - column) * 0.001f * static_cast<float>(std::rand() % 30 + 40);
                picture->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                                            engine::MoveTo::create(0.3f, home)));
            }
            // A stored count below one is no fighter won: treat it as locked, not as a fighter
            // with no lives.
            const int count = game->unlock[k];
            if (count <= 0) {
                if (picture) picture->setColor(engine::Color3B(24, 24, 24));
                continue;
            }
            // Made even when the picture is missing, so a won fighter can still be picked.
            SimpleButton* button = SimpleButton::create();
            if (!button) continue;
            button->setContentSize(engine::Size(20, 32));
            // A count of 1 gets no badge, 2 shows x2, and 12 shows x9. The badge becomes a child
            // of the picture, so it slides in with it, and its position is in the picture's own
            // coordinates: centred on the bottom edge.
            if (count >= 2 && picture) {
                engine::Label* badge = LO_createLabel(int2str(std::min(count, kMaxLives), "x%d"), 40, 0.2f,
                                                      engine::Color3B(255, 255, 255), 255);
                if (badge) {
                    badge->enableOutline(engine::Color4B(0, 0, 0, 255), 4);
                    badge->setAnchorPoint(engine::Vec2(0.5f, 0));
                    badge->setPosition(picture->getContentSize().width / 2, 0);
                    picture->addChild(badge);
                }
            }
            // The button waits at home, invisible, while the picture slides in under it.
            button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            addChild(button);
            button->setPosition(home);
            button->setCallback(XTouchUpInside, bind(handlers[k]));
        }
    }

    std::string backText = texts->GetString("txtBack", -1);
    if (SimpleButton* back = LO_createBtn(46, 18, 255, 255, 255, backText.c_str(), 45, 0.2f, 0.2f, 255, 255, 255)) {
        back->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        back->setPosition(W / 2, m + 14);
        addChild(back);
        back->setRole(ButtonRole::Back);
        back->setCallback(XTouchUpInside, bind(&RxnPickCharLayer::onPressBtnGo));
    }

    ObjCalls::AdsBannerVisibled(m > 10);
    return true;
}

// A Handler receives only the sender and the event kind, not a cell number, so each of these
// sixteen supplies its own fixed index.
void RxnPickCharLayer::onPressBtn0(engine::Ref*, XControlEvent) { onPressChar(0); }
void RxnPickCharLayer::onPressBtn1(engine::Ref*, XControlEvent) { onPressChar(1); }
void RxnPickCharLayer::onPressBtn2(engine::Ref*, XControlEvent) { onPressChar(2); }
void RxnPickCharLayer::onPressBtn3(engine::Ref*, XControlEvent) { onPressChar(3); }
void RxnPickCharLayer::onPressBtn4(engine::Ref*, XControlEvent) { onPressChar(4); }
void RxnPickCharLayer::onPressBtn5(engine::Ref*, XControlEvent) { onPressChar(5); }
void RxnPickCharLayer::onPressBtn6(engine::Ref*, XControlEvent) { onPressChar(6); }
void RxnPickCharLayer::onPressBtn7(engine::Ref*, XControlEvent) { onPressChar(7); }
void RxnPickCharLayer::onPressBtn8(engine::Ref*, XControlEvent) { onPressChar(8); }
void RxnPickCharLayer::onPressBtn9(engine::Ref*, XControlEvent) { onPressChar(9); }
void RxnPickCharLayer::onPressBtn10(engine::Ref*, XControlEvent) { onPressChar(10); }
void RxnPickCharLayer::onPressBtn11(engine::Ref*, XControlEvent) { onPressChar(11); }
void RxnPickCharLayer::onPressBtn12(engine::Ref*, XControlEvent) { onPressChar(12); }
void RxnPickCharLayer::onPressBtn13(engine::Ref*, XControlEvent) { onPressChar(13); }
void RxnPickCharLayer::onPressBtn14(engine::Ref*, XControlEvent) { onPressChar(14); }
void RxnPickCharLayer::onPressBtn15(engine::Ref*, XControlEvent) { onPressChar(15); }

void RxnPickCharLayer::onPressBtnGo(engine::Ref*, XControlEvent) {
    PlaySfx(sfx_click);
    sharedGame()->goTitle();
}

// Checks only that the index is on the grid; an index outside it plays the click and changes
// nothing. Locked fighters are kept out earlier, by init giving them no button. The character is
// stored before goPickLevel, so the next scene starts with the choice in place.
void RxnPickCharLayer::onPressChar(int index) {
    PlaySfx(sfx_click);
    if (index < 0 || index >= 16) return;
    RxnGame* game = sharedGame();
    game->character = index;
    game->goPickLevel();
}
