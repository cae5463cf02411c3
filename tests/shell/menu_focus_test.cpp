/*
 * Checks how arrow keys, pad buttons and keyboard keys become focus moves and button presses. The
 * fixture feeds controls to a launcher, the launcher presses buttons of the scene on show, and the
 * buttons' callbacks log their events under a name, which the tests compare with what a finger
 * would cause. A new scene needs one frame before it has a focused button, so the tests run a
 * frame after show() and before the first key. The direction search and the key table are also
 * tested on their own, without a launcher.
 */
#include "shell/MenuFocus.h"

#include <map>
#include <string>
#include <vector>

#include "engine/scene/Transition.h"
#include "shell/Launcher.h"
#include "tests/support/GameHarness.h"
#include "ui/SimpleButton.h"

namespace {

using shell::Control;
using shell::FocusMove;
using engine::Vec2;

TEST(NearestInDirection, PicksTheButtonStraightAheadBeforeOneOffToTheSide) {
    // A 2 x 2 grid 25 apart, a wide button under it, and one far off to the lower right.
    const std::vector<Vec2> centres = {{50, 150}, {75, 150}, {50, 114}, {75, 114}, {63, 80}, {112, 80}};
    // expected is an index into centres, or -1 for no button that way. y grows upwards. The score
    // is the distance ahead plus three times the distance aside: from centres[4] to the right,
    // index 5 scores 49 + 0 and index 3 scores 12 + 3 * 34 = 114, so the farther button wins. In
    // the last row, indexes 0 and 1 both score 50 + 3 * 12.5 = 87.5, and the lower index is taken.
    struct Case {
        const char* name;
        Vec2 from;
        FocusMove move;
        int expected;
    } cases[] = {
        {"right along a row", centres[0], FocusMove::Right, 1},
        {"left along a row", centres[3], FocusMove::Left, 2},
        {"down a column", centres[0], FocusMove::Down, 2},
        {"up a column", centres[2], FocusMove::Up, 0},
        {"nothing beyond the right edge", centres[5], FocusMove::Right, -1},
        {"nothing above the top row", centres[0], FocusMove::Up, -1},
        {"the same row is not above", centres[5], FocusMove::Up, 3},   // not 4, 49 away beside it
        {"down to the wide button", centres[3], FocusMove::Down, 4},
        {"ahead beats nearer aside", centres[4], FocusMove::Right, 5},   // 49 straight vs 12 + 3 * 34
        {"the first of equals", Vec2(62.5f, 200), FocusMove::Down, 0},
    };
    // The starting point is often itself one of the centres. It is never the answer, because a
    // button has to lie ahead and its own distance ahead is 0.
    for (const Case& c : cases) EXPECT_EQ(shell::nearestInDirection(c.from, centres, c.move), c.expected) << c.name;
    EXPECT_EQ(shell::nearestInDirection(Vec2(0, 0), {}, FocusMove::Up), -1);
}

// A launcher that was never booted drives the scenes the test shows.
class MenuKeys : public GameHarness {
protected:
    struct Pressed {
        std::vector<XControlEvent> kinds;
    };

    // A 20 x 10 button centred on (x, y) that records what it fires under `name`.
    SimpleButton* addButton(engine::Node* parent, const std::string& name, float x, float y,
                            ButtonRole role = ButtonRole::None) {
        SimpleButton* button = SimpleButton::create();
        button->setContentSize(engine::Size(20, 10));
        button->setAnchorPoint(Vec2(0.5f, 0.5f));
        button->setPosition(x, y);
        button->setRole(role);
        // All three kinds are logged, so a press that ended outside the button would show up as a
        // difference from kClick. The name is captured by value because the callback outlives this
        // call.
        for (XControlEvent kind : {XTouchDown, XTouchUpInside, XTouchUpOutside})
            button->setCallback(kind, [this, name](engine::Ref*, XControlEvent k) { fired[name].push_back(k); });
        parent->addChild(button);
        named[button] = name;
        return button;
    }
    // The menu of these tests: three buttons in a column, two side by side under them.
    engine::Layer* menu(const std::string& prefix = "") {
        // The order of adding matters: the first button gets the focus on a new screen and also
        // wins ties. left and right both lie 40 below and 30 beside bottom, so Down from bottom
        // goes to left.
        engine::Layer* layer = engine::Layer::create();
        addButton(layer, prefix + "top", 63, 150);
        addButton(layer, prefix + "middle", 63, 120);
        addButton(layer, prefix + "bottom", 63, 90);
        addButton(layer, prefix + "left", 33, 50);
        addButton(layer, prefix + "right", 93, 50);
        return layer;
    }
    // No frame runs between the two calls or after them, so what a test reads next is the direct
    // effect of the control.
    void press(Control control) {
        launcher.control(control, true);
        launcher.control(control, false);
    }
    // Gives an empty string when no button has the focus, since a null pointer is not a key of
    // named.
    std::string focused() const {
        const SimpleButton* button = launcher.focusedButton();
        auto it = named.find(button);
        return it == named.end() ? std::string() : it->second;
    }
    void frame() { launcher.runFrame(); }

    shell::Launcher launcher{shell::Options{}};
    // Reading a name with [] adds an empty entry for it. Tests that expect silence therefore ask
    // for empty(), and those that expect one button read its name first and then check that the
    // size is 1.
    std::map<std::string, std::vector<XControlEvent>> fired;
    std::map<const SimpleButton*, std::string> named;
};

const std::vector<XControlEvent> kClick = {XTouchDown, XTouchUpInside};

TEST_F(MenuKeys, ArrowsWalkTheMenuAndConfirmKeysPressTheFramedButtonLikeAFinger) {
    show(menu());
    frame();
    EXPECT_EQ(focused(), "top");   // a new screen starts on its first button
    // The frame hangs on the focused button as its only child, so it moves and hides together with
    // that button.
    const SimpleButton* top = launcher.focusedButton();
    ASSERT_EQ(top->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<const shell::FocusFrame*>(top->getChildren()[0]), nullptr);

    // The steps build on each other, starting from top. Up at the top and Right at the right edge
    // stay where they are, and B, X and Y do nothing in a menu without answer buttons.
    struct Step {
        Control control;
        const char* focus;
    } walk[] = {{Control::Up, "top"},        {Control::Down, "middle"}, {Control::Down, "bottom"},
                {Control::Down, "left"},     {Control::Right, "right"}, {Control::Right, "right"},
                {Control::Up, "bottom"},     {Control::Left, "left"},   {Control::B, "left"},
                {Control::X, "left"},        {Control::Y, "left"}};
    for (const Step& s : walk) {
        press(s.control);
        EXPECT_EQ(focused(), s.focus) << static_cast<int>(s.control);
    }
    EXPECT_TRUE(fired.empty());   // walking presses nothing

    // The walk ended on left, so that is the button both confirm controls press. The down event
    // fires while the control is still held, and the up event comes with its release.
    for (Control confirm : {Control::Confirm, Control::A}) {
        fired.clear();
        launcher.control(confirm, true);
        EXPECT_EQ(fired["left"], std::vector<XControlEvent>{XTouchDown});
        // If a second down without a release counted as a new press, the list would hold an extra
        // XTouchDown and differ from kClick.
        launcher.control(confirm, true);   // a repeat
        launcher.control(confirm, false);
        EXPECT_EQ(fired["left"], kClick);
        EXPECT_EQ(fired.size(), 1u);
    }
}

TEST_F(MenuKeys, TheFrameSkipsButtonsAFingerCannotPressAndLeavesOnesThatGo) {
    engine::Layer* layer = menu();
    show(layer);
    frame();
    SimpleButton* middle = nullptr;
    SimpleButton* top = nullptr;
    // named keeps const pointers because it only serves lookups; the buttons themselves were
    // created non-const, so the cast is allowed.
    for (const auto& [button, name] : named) {
        if (name == "middle") middle = const_cast<SimpleButton*>(button);
        if (name == "top") top = const_cast<SimpleButton*>(button);
    }
    // With middle disabled, Down from top passes over it to bottom. Once it is enabled again, Up
    // from bottom finds it first, 30 away against 60 for top.
    middle->setEnabled(false);
    press(Control::Down);
    EXPECT_EQ(focused(), "bottom");
    middle->setEnabled(true);
    press(Control::Up);
    EXPECT_EQ(focused(), "middle");
    // No key follows here, so it is the frame that notices the focused button is gone and picks
    // another.
    middle->setVisible(false);   // as the title hides its menu under the language grid
    frame();
    EXPECT_EQ(focused(), "top");
    // The layer may have held the last reference, so top must not be used after this.
    top->removeFromParent();
    frame();
    EXPECT_EQ(focused(), "bottom");
}

TEST_F(MenuKeys, TheFrameFollowsTheSceneThatFadesInAndPressesOnlyOnceItIsThere) {
    show(menu());
    frame();
    press(Control::Down);
    EXPECT_EQ(focused(), "middle");

    engine::Scene* next = engine::Scene::create();
    // The prefix keeps the names of the incoming buttons apart from those of the menu that is
    // fading out, which is still in named.
    next->addChild(menu("next "));
    director()->replaceScene(engine::TransitionFade::create(0.5f, next));
    frame();
    EXPECT_EQ(focused(), "next top");
    press(Control::Confirm);   // the fading scene takes no touches
    EXPECT_TRUE(fired.empty());

    // Enough frames to outlast the half-second fade; the next check makes sure that it really
    // ended before the key is tried again.
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(director()->getRunningScene(), next);
    EXPECT_EQ(focused(), "next top");
    press(Control::Confirm);
    EXPECT_EQ(fired["next top"], kClick);
}

TEST_F(MenuKeys, OnThePlaySceneKeysPressTheAnswersAndNoFrameShows) {
    engine::Layer* layer = engine::Layer::create();
    addButton(layer, "back", 20, 200, ButtonRole::Back);
    addButton(layer, "A", 63, 40, ButtonRole::AnswerA);
    addButton(layer, "B", 93, 70, ButtonRole::AnswerB);
    addButton(layer, "X", 33, 70, ButtonRole::AnswerX);
    addButton(layer, "Y", 63, 100, ButtonRole::AnswerY);
    show(layer);
    frame();
    EXPECT_EQ(launcher.focusedButton(), nullptr);

    // Each arrow presses the answer that sits on its side of the diamond: A is lowest, B right, X
    // left and Y highest.
    struct Case {
        Control control;
        const char* button;
    } cases[] = {{Control::A, "A"},     {Control::Down, "A"}, {Control::B, "B"},  {Control::Right, "B"},
                 {Control::X, "X"},     {Control::Left, "X"}, {Control::Y, "Y"},  {Control::Up, "Y"},
                 {Control::Back, "back"}};
    for (const Case& c : cases) {
        fired.clear();
        press(c.control);
        EXPECT_EQ(fired[c.button], kClick) << c.button;
        EXPECT_EQ(fired.size(), 1u) << c.button;
    }
    fired.clear();
    // With no framed button there is nothing to confirm, so the key must not fall through to an
    // answer.
    press(Control::Confirm);
    EXPECT_TRUE(fired.empty());

    // Two controls for one answer hold one press, not two fingers.
    launcher.control(Control::A, true);
    // Down joins the press that A already holds, and its release leaves A down. One press per
    // control would log four events instead of the two in kClick.
    launcher.control(Control::Down, true);
    launcher.control(Control::Down, false);
    launcher.control(Control::A, false);
    EXPECT_EQ(fired["A"], kClick);
}

TEST_F(MenuKeys, EscapeAndBackspacePressTheBackButtonOfAMenuToo) {
    engine::Layer* layer = menu();
    addButton(layer, "back", 63, 20, ButtonRole::Back);
    show(layer);
    frame();
    // The two keys map to different controls, Menu and Back, yet both have to end on the button
    // with the Back role.
    for (auto key : {engine::EventKeyboard::KeyCode::Escape, engine::EventKeyboard::KeyCode::Backspace}) {
        fired.clear();
        launcher.key(key, true);
        launcher.key(key, false);
        EXPECT_EQ(fired["back"], kClick);
        EXPECT_EQ(fired.size(), 1u);
    }
    // Pressing the back button by key leaves the focus where it was. Unlike answer buttons, a back
    // button does not turn the frame off.
    EXPECT_EQ(focused(), "top");
}

TEST(ControlForKey, KeysByWhatTheyDo) {
    using Key = engine::EventKeyboard::KeyCode;
    // Tab and C stand for keys without a meaning here, which must give None rather than some
    // default control.
    struct Case {
        Key key;
        Control control;
    } cases[] = {{Key::A, Control::A},          {Key::B, Control::B},
                 {Key::X, Control::X},          {Key::Y, Control::Y},
                 {Key::LeftArrow, Control::Left}, {Key::RightArrow, Control::Right},
                 {Key::UpArrow, Control::Up},  {Key::DownArrow, Control::Down},
                 {Key::Enter, Control::Confirm}, {Key::Space, Control::Confirm},
                 {Key::Escape, Control::Menu},  {Key::Backspace, Control::Back},
                 {Key::Back, Control::Back},    {Key::Tab, Control::None},
                 {Key::C, Control::None}};
    for (const Case& c : cases)
        EXPECT_EQ(shell::controlForKey(c.key), c.control) << engine::EventKeyboard::nameOfKeyCode(c.key);
}

}  // namespace
