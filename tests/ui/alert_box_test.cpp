/*
 * Drives the modal alert box through a headless scene: a box is created, added to a layer, moved
 * on in fixed 1/60 s steps and tapped at design coordinates. The checks then read its position,
 * its parent, its labels and the delegate calls. The fixture builds a temporary resource folder
 * and a layer whose bottom child counts the touches that get past a box. Most checks depend on the
 * order open, step, tap, step: a box is off its final place until its slide has run, and it stays
 * on the layer until its leaving slide has ended.
 */
#include "ui/AlertBox.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/backend/headless/Screenshot.h"
#include "engine/services/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/TextureCache.h"
#include "tests/support/GameHarness.h"
#include "text/LocalizedString.h"
#include "ui/LayoutBuilders.h"
#include "ui/SimpleButton.h"

namespace {

namespace fs = std::filesystem;

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Keep this even: tests halve it and expect the box exactly midway, 112 of 224 units, after 6
// steps.
constexpr int kSlideSteps = 12;   // 0.2 s of 1/60 s steps

// Every delegate call, with what the box looked like at that moment.
struct Recorder : AlertBoxDelegate {
    // The tag and the on-screen state are copied during the callback because a press changes both:
    // by the time a test looks, the tag is -1 and later the parent is gone.
    struct Call {
        std::string what;
        AlertBox* box;
        int tagThen;
        bool onScreen;
    };
    void onAlertOk(AlertBox* box) override { note("ok", box); }
    void onAlertCancel(AlertBox* box) override { note("cancel", box); }
    void onAlertClose(AlertBox* box) override { note("close", box); }
    void note(const char* what, AlertBox* box) {
        calls.push_back({what, box, box->getTag(), box->getParent() != nullptr && box->isRunning()});
    }
    std::vector<Call> calls;
};

// A 126 x 224 game with the font, a sheet holding "btn9_b.png" and "connecting.png", the
// captions in "lang.csv", and a full-screen button behind everything that logs what reaches it.
class Alerts : public GameHarness {
protected:
    // The order matters: the files must exist before the sheet and the language table are loaded,
    // and the resource root must point at them by then. A fatal failure in here makes the test
    // framework skip the test body.
    void SetUp() override {
        GameHarness::SetUp();
        // The process id keeps test processes running at the same time out of each other's folder.
        // Tests within one process reuse the path, which TearDown deletes after each.
        dir = fs::temp_directory_path() / ("tavomi-alert-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Opaque white RGBA, 64 * 40 * 4 = 10240 bytes. The height fits both frames stacked: the
        // 64 x 24 one in rows 0 to 23 and the 16 x 16 one in rows 24 to 39.
        std::vector<uint8_t> pixels(64 * 40 * 4, 255);
        ASSERT_TRUE(engine::writePng((dir / "frames.png").string(), pixels.data(), 64, 40));
        write("frames.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>btn9_b.png</key><dict><key>frame</key><string>{{0,0},{64,24}}</string>
<key>offset</key><string>{0,0}</string><key>rotated</key><false/>
<key>sourceColorRect</key><string>{{0,0},{64,24}}</string><key>sourceSize</key><string>{64,24}</string></dict>
<key>connecting.png</key><dict><key>frame</key><string>{{0,24},{16,16}}</string>
<key>offset</key><string>{0,0}</string><key>rotated</key><false/>
<key>sourceColorRect</key><string>{{0,0},{16,16}}</string><key>sourceSize</key><string>{16,16}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer>
<key>textureFileName</key><string>frames.png</string><key>size</key><string>{64,40}</string></dict>
</dict></plist>)");
        // The column names stand on the second line, after a line of numbers. The English captions
        // "OK" and "Cancel" are the ones the button test expects to read back.
        write("lang.csv", "1,2,3\r\nkey,English,Japanese\r\nbtn_ok,OK,Hai\r\nbtn_cancel,Cancel,Iie\r\n");
        for (const char* code : langCode) write(("String" + std::string(code) + ".txt").c_str(), "unused=1\n");
        files()->setDefaultResourceRootPath(dir.string());
        files()->setSearchPaths({""});
        files()->purgeCachedEntries();
        cacheSpriteFrame("frames.plist");
        SetFont(kFont);
        LocalizedString::Destroy();
        ASSERT_TRUE(LocalizedString::Create("lang.csv"));
        LocalizedString::Share()->SetLocalized("English");

        layer = engine::Layer::create();
        behind = SimpleButton::create();
        behind->setContentSize(engine::Size(designW, designH));
        behind->setCallback(XTouchDown, [this](engine::Ref*, XControlEvent) { ++touchesBehind; });
        // Added before any box, so each box opened later lies above it and gets the first chance
        // at a touch.
        layer->addChild(behind);
        show(layer);
    }
    // Popup notices are switched on again here, not in the test that turns them off, so they come
    // back even if that test stops early. The caches are emptied because the next test loads
    // different files under the same names.
    void TearDown() override {
        files()->setPopupNotify(true);
        LocalizedString::Destroy();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        SetFont("");
        GameHarness::TearDown();
        fs::remove_all(dir);
    }
    // A failed assertion here only leaves this helper, so SetUp carries on, but the failure still
    // counts as fatal and the test body does not run.
    void write(const char* name, const std::string& text) {
        ASSERT_TRUE(files()->writeStringToFile(text, (dir / name).string())) << name;
    }
    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }

    // A box on the layer, slid in, held by the test too (release with done()).
    AlertBox* open(AlertType type, const char* title = "Title", const char* message = "Message",
                   AlertBoxDelegate* delegate = nullptr) {
        AlertBox* box = AlertBox::create(title, message, 42, delegate, type, engine::TextHAlignment::Center);
        EXPECT_NE(box, nullptr);
        // Fatal assertions cannot be used in a function that returns a value, so a failed creation
        // is recorded above and null goes to the caller.
        if (!box) return nullptr;
        // This extra reference lets a test still read the box after it has left the layer.
        box->retain();
        layer->addChild(box);
        step(kSlideSteps);
        return box;
    }
    // Gives back the reference taken by open(). It may be the last one, so the box must not be
    // used afterwards.
    static void done(AlertBox* box) { box->release(); }

    // Looks at direct children only, in child order, so the same helper serves the panel, a
    // button's face and the waiting box itself.
    static std::vector<engine::Label*> labelsOf(engine::Node* parent) {
        std::vector<engine::Label*> labels;
        for (engine::Node* child : parent->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) labels.push_back(label);
        return labels;
    }
    // Title and message are both labels on the panel and are told apart by font: the message uses
    // the font file, the title a system font. Null means the box has no message.
    static engine::Label* messageLabel(AlertBox* box) {
        for (engine::Label* label : labelsOf(box->getChildByTag(AlertBox::kPanelTag)))
            if (!label->isSystemFont()) return label;
        return nullptr;
    }
    static engine::Label* titleLabel(AlertBox* box) {
        for (engine::Label* label : labelsOf(box->getChildByTag(AlertBox::kPanelTag)))
            if (label->isSystemFont()) return label;
        return nullptr;
    }
    // The caption is a label inside the item's face, not the face itself. The item must be a
    // MenuItemLabel, as the cast is not checked.
    static std::string captionOf(engine::MenuItem* item) {
        auto* face = dynamic_cast<engine::MenuItemLabel*>(item)->getLabel();
        std::vector<engine::Label*> labels = labelsOf(face);
        return labels.empty() ? "" : labels[0]->getString();
    }

    fs::path dir;
    engine::Layer* layer = nullptr;
    SimpleButton* behind = nullptr;
    int touchesBehind = 0;
    // The buttons are expected at q + 25 = 33.5, the height at which most tests tap.
    const float q = (224 - 190) / 4.0f;   // 8.5
};

TEST_F(Alerts, PanelCoversTheLowerHalf) {
    AlertBox* box = open(AlertOkCancel);
    auto* panel = dynamic_cast<engine::LayerColor*>(box->getChildByTag(AlertBox::kPanelTag));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getContentSize(), engine::Size(126, 112));
    EXPECT_EQ(panel->getBoundingBox(), engine::Rect(0, 0, 126, 112));
    EXPECT_EQ(panel->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(panel->getOpacity(), 255);
    EXPECT_EQ(box->getTag(), 42);
    // The tag is kept a second time in the user data, as a pointer-sized integer. A press must set
    // both to -1, which the delegate test checks.
    EXPECT_EQ(box->getUserData(), reinterpret_cast<void*>(intptr_t(42)));
    EXPECT_EQ(box->GetDLG(), nullptr);
    done(box);
}

TEST_F(Alerts, ButtonsOfEachType) {
    struct Item {
        int tag;
        float x, y;
        const char* caption;
    };
    struct Case {
        // A plain int, so the table can also carry 7, for which the box must still have a menu,
        // but an empty one.
        int type;
        std::vector<Item> items;   // in the order of adding
    } cases[] = {
        {AlertOkCancel, {{1, 33, q + 25, "Cancel"}, {0, 93, q + 25, "OK"}}},   // 60 apart, OK on the right
        {AlertOkOnly, {{0, 63, q + 25, "OK"}}},
        {AlertCancelOnly, {{1, 63, q + 25, "Cancel"}}},
        {AlertCloseOnly, {{2, 0, 0, "Cancel"}}},                               // on the bottom left corner
        {7, {}},
    };
    for (const Case& c : cases) {
        AlertBox* box = open(static_cast<AlertType>(c.type));
        engine::Menu* menu = box->GetMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->getPosition(), engine::Vec2(0, 0));
        ASSERT_EQ(menu->getChildrenCount(), c.items.size()) << c.type;
        // Children are compared by index, so the order of adding is part of the check: Cancel
        // comes before OK.
        for (size_t i = 0; i < c.items.size(); ++i) {
            auto* item = dynamic_cast<engine::MenuItem*>(menu->getChildren()[i]);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->getTag(), c.items[i].tag) << c.type;
            EXPECT_EQ(item->getPosition(), engine::Vec2(c.items[i].x, c.items[i].y)) << c.type;
            EXPECT_EQ(item->getContentSize(), engine::Size(50, 20));
            EXPECT_EQ(captionOf(item), c.items[i].caption) << c.type;
        }
        box->removeFromParent();
        done(box);
    }
}

// The title decides the height of the message: with "Notice" it sits at 56, with no title or a
// one-letter one at 106, 50 higher. A null or empty message makes no label at all.
TEST_F(Alerts, TitleAndMessagePlacement) {
    struct Case {
        const char* title;
        const char* message;
        bool titleShown;
        float messageY;   // < 0: no message
    } cases[] = {
        {"Notice", "Hello", true, 56},
        {nullptr, "Hello", false, 106},
        {"T", "Hello", true, 106},   // too short to count, still shown
        {"Notice", "", true, -1},
        {"Notice", nullptr, true, -1},
        {nullptr, nullptr, false, -1},
    };
    for (const Case& c : cases) {
        AlertBox* box = open(AlertOkOnly, c.title, c.message);
        engine::Label* message = messageLabel(box);
        engine::Label* title = titleLabel(box);
        EXPECT_EQ(title != nullptr, c.titleShown) << (c.title ? c.title : "null");
        if (title) {
            EXPECT_EQ(title->getString(), c.title);
            EXPECT_EQ(title->getPosition(), engine::Vec2(63, 28));
            EXPECT_FLOAT_EQ(title->getScale(), 0.2f);
        }
        EXPECT_EQ(message != nullptr, c.messageY >= 0) << (c.message ? c.message : "null");
        if (message) {
            EXPECT_EQ(message->getString(), c.message);
            EXPECT_EQ(message->getPosition(), engine::Vec2(63, c.messageY));
            EXPECT_FLOAT_EQ(message->getScale(), 0.2f);
            // Size 45 at scale 0.2 is 9 units on screen.
            EXPECT_FLOAT_EQ(message->getFontSize(), 45);
        }
        box->removeFromParent();
        done(box);
    }
}

TEST_F(Alerts, LongMessagesWrapInsideThePanel) {
    const char* text = "A message long enough to need several lines on so small a screen, in every alignment.";
    for (auto alignment : {engine::TextHAlignment::Left, engine::TextHAlignment::Center, engine::TextHAlignment::Right}) {
        AlertBox* box = AlertBox::create(nullptr, text, 1, nullptr, AlertOkOnly, alignment);
        ASSERT_NE(box, nullptr);
        engine::Label* message = messageLabel(box);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->getHorizontalAlignment(), alignment);
        EXPECT_EQ(message->getVerticalAlignment(), engine::TextVAlignment::Top);
        // 5 units of margin each side once scaled.
        engine::Rect bounds = message->getBoundingBox();
        // The bounds are the same for each alignment, 126 - 2 * 5 = 116 units wide: alignment
        // moves the text within the label, not the label.
        EXPECT_FLOAT_EQ(bounds.getMinX(), 5);
        EXPECT_FLOAT_EQ(bounds.getMaxX(), 121);
        EXPECT_GT(bounds.size.height, 2 * 45 * 0.2f) << "wrapped onto more than two lines";
    }
}

TEST_F(Alerts, SlidesUpIntoView) {
    AlertBox* box = AlertBox::create("Title", "Message", 3, nullptr, AlertOkOnly, engine::TextHAlignment::Center);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getPosition(), engine::Vec2(0, -224));
    layer->addChild(box);
    step(kSlideSteps / 2);
    // The slide is linear: 6 of 12 steps cover half of the 224 units.
    EXPECT_NEAR(box->getPositionY(), -112, 0.01);
    step(kSlideSteps / 2);
    EXPECT_EQ(box->getPosition(), engine::Vec2(0, 0));
}

TEST_F(Alerts, SwallowsTouchesWhileTheButtonsStayLive) {
    Recorder delegate;
    AlertBox* box = open(AlertOkCancel, "Title", "Message", &delegate);
    // On the panel, above the panel and in the screen's corner: all three miss both buttons.
    for (engine::Vec2 at : {engine::Vec2(63, 80), engine::Vec2(63, 200), engine::Vec2(1, 1)}) tap(at.x, at.y);
    EXPECT_EQ(touchesBehind, 0) << "taps beside the buttons, even above the panel, stay with the box";
    EXPECT_TRUE(delegate.calls.empty());
    tap(93, q + 25);
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_EQ(touchesBehind, 0);
    done(box);
}

TEST_F(Alerts, EachButtonTellsTheDelegateAndTheBoxLeaves) {
    struct Case {
        AlertType type;
        float x, y;
        const char* call;
        float direction;   // +1 up, -1 down
    } cases[] = {
        {AlertOkCancel, 93, q + 25, "ok", +1},
        {AlertOkCancel, 33, q + 25, "cancel", -1},
        {AlertOkOnly, 63, q + 25, "ok", +1},
        {AlertCancelOnly, 63, q + 25, "cancel", -1},
        {AlertCloseOnly, 5, 5, "close", -1},
    };
    // OK sends the box up and the other buttons send it down, 224 units in 12 steps. Each round
    // needs its own recorder and must leave the layer free of boxes, since the fixture is shared
    // by all the cases.
    for (const Case& c : cases) {
        Recorder delegate;
        AlertBox* box = open(c.type, "Title", "Message", &delegate);
        tap(c.x, c.y);
        ASSERT_EQ(delegate.calls.size(), 1u) << c.call;
        const Recorder::Call& call = delegate.calls[0];
        EXPECT_EQ(call.what, c.call);
        EXPECT_EQ(call.box, box);
        // The delegate can still identify the box by its tag, because the tag is reset only after
        // the call.
        EXPECT_EQ(call.tagThen, 42) << "told before the box changes";
        EXPECT_TRUE(call.onScreen);
        EXPECT_EQ(box->getTag(), -1);
        EXPECT_EQ(box->getUserData(), reinterpret_cast<void*>(intptr_t(-1)));
        EXPECT_FALSE(box->GetMenu()->isEnabled());

        step(kSlideSteps / 2);
        EXPECT_NEAR(box->getPositionY(), c.direction * 112, 0.01) << c.call;
        // A second tap during the slide, on the button where it now is: nothing more.
        tap(c.x, c.y + c.direction * 112);
        // The button's old place is tried too: the leaving box must go on swallowing touches there
        // until it is removed.
        tap(c.x, c.y);
        EXPECT_EQ(delegate.calls.size(), 1u) << c.call;
        EXPECT_EQ(touchesBehind, 0) << c.call;

        // That makes 11 of 12 steps, so the box must still be on the layer; the next step removes
        // it.
        step(kSlideSteps / 2 - 1);
        EXPECT_EQ(box->getParent(), layer) << c.call;
        step(1);
        EXPECT_EQ(box->getParent(), nullptr) << "gone 0.2 s after the press: " << c.call;
        EXPECT_FALSE(box->isRunning());
        done(box);

        // With the box gone the scene below hears touches again.
        tap(63, 80);
        EXPECT_EQ(touchesBehind, 1) << c.call;
        touchesBehind = 0;
    }
}

// With nobody to tell, the press must still slide the box out and remove it.
TEST_F(Alerts, ClosesWithoutADelegate) {
    AlertBox* box = open(AlertOkOnly, "Title", "Message", nullptr);
    tap(63, q + 25);
    step(kSlideSteps);
    EXPECT_EQ(box->getParent(), nullptr);
    done(box);
}

TEST_F(Alerts, OnlyTheFirstPressCounts) {
    Recorder delegate;
    AlertBox* box = open(AlertOkCancel, "Title", "Message", &delegate);
    engine::Node* ok = box->GetMenu()->getChildByTag(AlertBox::kOkItemTag);
    engine::Node* cancel = box->GetMenu()->getChildByTag(AlertBox::kCancelItemTag);
    // Calling the handler directly goes round the menu, so the disabled menu cannot be what stops
    // the second press: the box itself must refuse it.
    box->alertFunc(ok);
    step(3);
    box->alertFunc(cancel);   // pressed in code while leaving: ignored
    ASSERT_EQ(delegate.calls.size(), 1u);
    EXPECT_EQ(delegate.calls[0].what, "ok");
    // Nine steps are left of the first slide. Had the second press restarted it, the box would
    // still be on the layer.
    step(kSlideSteps - 3);
    EXPECT_EQ(box->getParent(), nullptr);
    done(box);
}

TEST_F(Alerts, PressDuringTheSlideInLeavesFromWhereTheBoxIs) {
    Recorder delegate;
    AlertBox* box = AlertBox::create("Title", "Message", 42, &delegate, AlertOkOnly, engine::TextHAlignment::Center);
    box->retain();
    layer->addChild(box);
    // One step short of the end, the box is at about -224 / 12 = -18.67, so its OK button is at
    // about 14.83 and the tap is shifted by y.
    step(kSlideSteps - 1);
    const float y = box->getPositionY();
    ASSERT_LT(y, 0);
    tap(63, q + 25 + y);
    ASSERT_EQ(delegate.calls.size(), 1u);
    float last = y;
    // Stops before the twelfth step, which removes the box. Starting from -18.67, eleven steps up
    // of 18.67 each end near 186.67, so the box leaves by a distance from where it was, not
    // towards a fixed point.
    for (int i = 0; i < kSlideSteps - 1; ++i) {
        step(1);
        EXPECT_GT(box->getPositionY(), last);
        last = box->getPositionY();
    }
    EXPECT_NEAR(last, y + 224 * (kSlideSteps - 1.0f) / kSlideSteps, 0.01);
    step(1);
    EXPECT_EQ(box->getParent(), nullptr);
    done(box);
}

TEST_F(Alerts, ADelegateThatRemovesTheBoxItself) {
    struct Remover : AlertBoxDelegate {
        // The layer holds the last reference, so this can destroy the box while its own press
        // handler is still running.
        void onAlertOk(AlertBox* box) override { box->removeFromParent(); }
    } remover;
    AlertBox* box = AlertBox::create("Title", "Message", 42, &remover, AlertOkOnly, engine::TextHAlignment::Center);
    layer->addChild(box);   // held by the layer alone
    step(kSlideSteps);
    tap(63, q + 25);
    // One step more than a slide takes, so anything still scheduled for the removed box would have
    // run by now.
    step(kSlideSteps + 1);
    EXPECT_EQ(layer->getChildrenCount(), 1u);   // the button behind
    tap(63, 80);
    EXPECT_EQ(touchesBehind, 1);
}

TEST_F(Alerts, WaitingBoxTicksAndIsModalUntilItsOwnerLetsGo) {
    AlertBox* box = AlertBox::CreateWaitting(9, "Connecting");
    ASSERT_NE(box, nullptr);
    // Unlike create(), this hands the caller the one reference and leaves the autorelease pool out
    // of it, so each waiting box needs a release() of its own.
    EXPECT_FALSE(engine::AutoreleasePool::current()->contains(box));
    EXPECT_EQ(box->getReferenceCount(), 1u);
    EXPECT_EQ(box->getTag(), 9);
    EXPECT_EQ(box->GetMenu(), nullptr);
    EXPECT_EQ(box->getPosition(), engine::Vec2(0, 0));
    ASSERT_NE(box->getChildByTag(AlertBox::kPanelTag), nullptr);
    EXPECT_EQ(box->getChildByTag(AlertBox::kPanelTag)->getContentSize(), engine::Size(126, 112));

    engine::Node* spinner = box->GetDLG();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->getPosition(), engine::Vec2(63, 56));
    EXPECT_FLOAT_EQ(spinner->getScale(), 0.5f);
    // The text hangs on the box itself, not on the panel where an alert keeps its labels.
    std::vector<engine::Label*> labels = labelsOf(box);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->getString(), "Connecting");
    EXPECT_EQ(labels[0]->getPosition(), engine::Vec2(63, 62));
    EXPECT_FLOAT_EQ(labels[0]->getFontSize(), 20);
    EXPECT_FLOAT_EQ(labels[0]->getScale(), 1);

    layer->addChild(box);
    // The picture turns in jumps, not smoothly: after 29 steps it has not moved, and the thirtieth
    // adds 90 degrees at once.
    step(29);
    EXPECT_FLOAT_EQ(spinner->getRotation(), 0);
    step(1);
    EXPECT_FLOAT_EQ(spinner->getRotation(), 90);   // a quarter turn each half second
    step(30);
    EXPECT_FLOAT_EQ(spinner->getRotation(), 180);

    tap(63, 80);
    tap(63, 200);
    EXPECT_EQ(touchesBehind, 0);

    // Two references have to go: the layer's here and the caller's on the next line. No button or
    // timer closes this box in the test, only its owner.
    box->removeFromParent();
    box->release();
    tap(63, 80);
    EXPECT_EQ(touchesBehind, 1);
}

TEST_F(Alerts, WaitingBoxWithoutTextOrPicture) {
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        AlertBox* box = AlertBox::CreateWaitting(1, text);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(labelsOf(box).empty());
        box->release();
    }
    // Without the frames there is no picture to spin, yet the box must still come with its panel.
    // The missing frame is expected, so notices are turned off first.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    files()->setPopupNotify(false);
    AlertBox* bare = AlertBox::CreateWaitting(1, "Wait");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetDLG(), nullptr);
    EXPECT_NE(bare->getChildByTag(AlertBox::kPanelTag), nullptr);
    bare->release();
}

}  // namespace
