// SDL's mouse and finger events as the game's touches: one touch per finger, the mouse's made-up
// twin of a finger ignored, positions scaled to the frame, cancelled fingers cancelled.
#include "shell/SdlInput.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EventListener.h"
#include "shell/Launcher.h"
#include "shell/Recorder.h"
#include "shell/Script.h"
#include "tests/support/GameHarness.h"

namespace {

// One entry per listener callback. The position is kept in frame pixels, not in the design points
// a touch carries, so tests can compare it directly with multiples of kFrameW and kFrameH.
struct Seen {
    std::string phase;
    int id;
    float x, y;   // frame pixels
};

// A launcher that was never booted; every touch it makes is recorded by a listener that claims
// them all. The dummy window is 126 x 224; the frame (the harness's view) is five times that.
class SdlInputTest : public GameHarness {
protected:
    // The order matters: director() belongs to the harness, the window needs SDL's video
    // subsystem, and the input is built on both the launcher and the window.
    void SetUp() override {
        GameHarness::SetUp();
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("test", 0, 0, 126, 224, 0);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        launcher = std::make_unique<shell::Launcher>(shell::Options());
        input = std::make_unique<shell::SdlInput>(*launcher, window);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        // Makes one callback per phase. The phase is captured as a pointer, which stays good after
        // SetUp returns because it is only ever given string literals.
        auto record = [this](const char* phase) {
            return [this, phase](engine::Touch* t, engine::Event*) {
                const engine::Vec2 frame = director()->designToFrame(t->getLocation());
                seen.push_back({phase, t->getID(), frame.x, frame.y});
            };
        };
        // Needs a lambda of its own because this callback must return whether the touch is
        // claimed, while the ones record makes return nothing.
        listener->onTouchBegan = [record](engine::Touch* t, engine::Event* e) {
            record("began")(t, e);
            return true;
        };
        listener->onTouchMoved = record("moved");
        listener->onTouchEnded = record("ended");
        listener->onTouchCancelled = record("cancelled");
        director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    }
    // Takes things down in the reverse order of SetUp: the input goes before the launcher and
    // window it was given, and the window before the video subsystem.
    void TearDown() override {
        input.reset();
        launcher.reset();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GameHarness::TearDown();
    }

    // SDL reports fingers as fractions of the window from 0 to 1, so x and y are not pixels: 0.25
    // across a frame 630 wide is 157.5.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        input->handle(event, kFrameW, kFrameH);
    }
    // Unlike a finger, the mouse comes in whole window coordinates. The default `which` stands for
    // an ordinary mouse; SDL_TOUCH_MOUSEID is how SDL marks mouse events it makes up from a touch.
    void mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.which = which;
        event.button.x = x;
        event.button.y = y;
        input->handle(event, kFrameW, kFrameH);
    }
    // Asks the dispatcher instead of counting `seen`, so a touch that is never released shows even
    // when the recorded callbacks look right.
    size_t touchesDown() { return director()->getEventDispatcher()->getActiveTouchCount(); }

    // 630 / 126 and 1120 / 224 are both 5, the factor the mouse test multiplies by; change these
    // together with the window's size in SetUp.
    static constexpr int kFrameW = 630, kFrameH = 1120;
    SDL_Window* window = nullptr;
    std::unique_ptr<shell::Launcher> launcher;
    std::unique_ptr<shell::SdlInput> input;
    std::vector<Seen> seen;
};

TEST_F(SdlInputTest, EveryFingerIsATouchOfItsOwnAtItsPlaceInTheFrame) {
    finger(SDL_FINGERDOWN, 7001, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 42, 0.75f, 0.1f);
    EXPECT_EQ(touchesDown(), 2u);
    // The second finger moves and the first lifts while both are down, so mixing up the two would
    // show in the order of the ids below.
    finger(SDL_FINGERMOTION, 42, 0.5f, 0.2f);
    finger(SDL_FINGERUP, 7001, 0.25f, 0.5f);
    EXPECT_EQ(touchesDown(), 1u);
    finger(SDL_FINGERUP, 42, 0.5f, 0.2f);
    EXPECT_EQ(touchesDown(), 0u);

    // Two downs, one motion and two lifts. This has to be an ASSERT, since the lines after it
    // index into `seen`.
    ASSERT_EQ(seen.size(), 5u);
    const int first = seen[0].id, second = seen[1].id;
    EXPECT_NE(first, second);
    EXPECT_NE(first, 0);   // the mouse's touch stays free
    EXPECT_NE(second, 0);
    const std::vector<std::string> phases = {"began", "began", "moved", "ended", "ended"};
    // Ids are compared only with each other and with 0, so the test does not fix which number a
    // finger's touch gets.
    const std::vector<int> ids = {first, second, second, first, second};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].phase, phases[i]) << i;
        EXPECT_EQ(seen[i].id, ids[i]) << i;
    }
    EXPECT_FLOAT_EQ(seen[0].x, 0.25f * kFrameW);
    EXPECT_FLOAT_EQ(seen[0].y, 0.5f * kFrameH);
    EXPECT_FLOAT_EQ(seen[2].x, 0.5f * kFrameW);
    EXPECT_FLOAT_EQ(seen[2].y, 0.2f * kFrameH);
}

TEST_F(SdlInputTest, AFingerLiftedFreesItsTouchForTheNextOne) {
    // Each round uses a new SDL id. If lifting did not free the touch, they would run out after
    // kMaxFingers rounds and the later fingers would record nothing.
    for (int round = 0; round < 3 * shell::SdlInput::kMaxFingers; ++round) {
        finger(SDL_FINGERDOWN, 1000 + round, 0.5f, 0.5f);
        finger(SDL_FINGERUP, 1000 + round, 0.5f, 0.5f);
    }
    // Every round records a began and an ended, so 3 * kMaxFingers rounds give 6 * kMaxFingers
    // entries.
    EXPECT_EQ(seen.size(), size_t(6 * shell::SdlInput::kMaxFingers));
    EXPECT_EQ(touchesDown(), 0u);
}

TEST_F(SdlInputTest, FingersBeyondTheLastTouchPressNothingAndUnknownFingersAreIgnored) {
    // The `<=` is deliberate: it puts down one finger more than there are touches, and that last
    // one has the id 500 + kMaxFingers.
    for (int i = 0; i <= shell::SdlInput::kMaxFingers; ++i) finger(SDL_FINGERDOWN, 500 + i, 0.1f, 0.1f);
    EXPECT_EQ(touchesDown(), size_t(shell::SdlInput::kMaxFingers));
    finger(SDL_FINGERUP, 500 + shell::SdlInput::kMaxFingers, 0.1f, 0.1f);   // the one without a touch
    finger(SDL_FINGERMOTION, 99, 0.3f, 0.3f);                                 // never went down
    EXPECT_EQ(touchesDown(), size_t(shell::SdlInput::kMaxFingers));
    // Only the began entries are there: neither the lift of the surplus finger nor the motion of
    // the unknown one reached the listener.
    EXPECT_EQ(seen.size(), size_t(shell::SdlInput::kMaxFingers));
}

TEST_F(SdlInputTest, CancelledFingersAreCancelledWhereTheyLastWereNotLifted) {
    finger(SDL_FINGERDOWN, 1, 0.2f, 0.2f);
    finger(SDL_FINGERDOWN, 2, 0.6f, 0.6f);
    finger(SDL_FINGERMOTION, 2, 0.7f, 0.8f);
    // No positions are passed in, so the cancelled touches must use the last ones reported.
    input->cancelFingers();
    EXPECT_EQ(touchesDown(), 0u);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[3].phase, "cancelled");
    EXPECT_EQ(seen[4].phase, "cancelled");
    // Finger 2 is expected to be cancelled after finger 1, at its moved place (441, 896) and not
    // where it went down (378, 672).
    EXPECT_FLOAT_EQ(seen[4].x, 0.7f * kFrameW);
    EXPECT_FLOAT_EQ(seen[4].y, 0.8f * kFrameH);
    // SDL still reports the lifts later: they are not touches any more.
    finger(SDL_FINGERUP, 1, 0.2f, 0.2f);
    finger(SDL_FINGERUP, 2, 0.7f, 0.8f);
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(SdlInputTest, TheMouseIsTouchZeroScaledFromWindowToFrameAndItsTwinOfAFingerIsNot) {
    mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_TOUCH_MOUSEID);
    mouseButton(SDL_MOUSEBUTTONUP, 10, 20, SDL_TOUCH_MOUSEID);
    EXPECT_TRUE(seen.empty());

    mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20);
    SDL_Event motion{};
    // `which` stays zero from the initialiser, so this motion counts as the real mouse's.
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 30;
    motion.motion.y = 40;
    input->handle(motion, kFrameW, kFrameH);
    mouseButton(SDL_MOUSEBUTTONUP, 30, 40, SDL_TOUCH_MOUSEID);   // a finger's twin does not end it
    EXPECT_EQ(touchesDown(), 1u);
    mouseButton(SDL_MOUSEBUTTONUP, 30, 40);
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) EXPECT_EQ(s.id, 0);
    EXPECT_FLOAT_EQ(seen[0].x, 10 * 5.0f);
    EXPECT_FLOAT_EQ(seen[0].y, 20 * 5.0f);
    EXPECT_EQ(seen[1].phase, "moved");
    EXPECT_FLOAT_EQ(seen[2].x, 30 * 5.0f);
    EXPECT_FLOAT_EQ(seen[2].y, 40 * 5.0f);
}

TEST_F(SdlInputTest, KeysReachTheGameAsItsOwnKeysAndRepeatsDoNot) {
    // Both callbacks below hold this local vector by reference, so keys may be sent only while the
    // test body runs.
    std::vector<std::string> keys;
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyPressed = [&](engine::EventKeyboard::KeyCode k, engine::Event*) {
        keys.push_back("down " + engine::EventKeyboard::nameOfKeyCode(k));
    };
    listener->onKeyReleased = [&](engine::EventKeyboard::KeyCode k, engine::Event*) {
        keys.push_back("up " + engine::EventKeyboard::nameOfKeyCode(k));
    };
    director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 2);
    auto key = [&](Uint32 type, SDL_Keycode sym, Uint8 repeat) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = sym;
        event.key.repeat = repeat;
        input->handle(event, kFrameW, kFrameH);
    };
    key(SDL_KEYDOWN, SDLK_x, 0);
    key(SDL_KEYDOWN, SDLK_x, 1);
    key(SDL_KEYUP, SDLK_x, 0);
    key(SDL_KEYDOWN, SDLK_ESCAPE, 0);
    key(SDL_KEYDOWN, SDLK_LEFT, 0);
    key(SDL_KEYDOWN, SDLK_7, 0);
    // Six events give five entries, as the repeated X press is dropped. Building the names with
    // nameOfKeyCode checks the mapping from SDL's keys without fixing how the names are spelled.
    const std::vector<std::string> expected = {
        "down " + engine::EventKeyboard::nameOfKeyCode(engine::EventKeyboard::KeyCode::X),
        "up " + engine::EventKeyboard::nameOfKeyCode(engine::EventKeyboard::KeyCode::X),
        "down " + engine::EventKeyboard::nameOfKeyCode(engine::EventKeyboard::KeyCode::Escape),
        "down " + engine::EventKeyboard::nameOfKeyCode(engine::EventKeyboard::KeyCode::LeftArrow),
        "down " + engine::EventKeyboard::nameOfKeyCode(engine::EventKeyboard::KeyCode::Digit7),
    };
    EXPECT_EQ(keys, expected);
}

// The window's adaptor: what the game gets is what the recording says, at the same design
// points, keys by their script names; fingers are left out, as a recording holds one finger.
TEST_F(SdlInputTest, ARecorderWritesDownEveryTouchAndKeyTheGameGets) {
    std::ostringstream recording;
    shell::Recorder recorder(recording);
    // Replaces the input from SetUp with one that also records and ignores fingers; the launcher,
    // the window and the listener filling `seen` stay the same.
    input = std::make_unique<shell::SdlInput>(*launcher, window, &recorder, shell::SdlInput::Fingers::Ignore);
    mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20);
    finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
    mouseButton(SDL_MOUSEBUTTONUP, 30, 40);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_x;
    input->handle(key, kFrameW, kFrameH);
    key.key.keysym.sym = SDLK_F1;   // no key of the game's
    input->handle(key, kFrameW, kFrameH);

    // The mouse's began and ended only; the finger pressed between them left nothing.
    ASSERT_EQ(seen.size(), 2u);
    std::istringstream lines(recording.str());
    std::vector<shell::Command> commands;
    std::optional<shell::ScriptError> error;
    for (std::string line; std::getline(lines, line);)
        if (auto command = shell::parseCommand(line, 1, error)) commands.push_back(*command);
    // Down, Up and the X key. F1 and the finger must add no line, and the raw recording is printed
    // if the count is off.
    ASSERT_EQ(commands.size(), 3u) << recording.str();
    const shell::Op ops[] = {shell::Op::Down, shell::Op::Up};
    const float windowPoints[][2] = {{10, 20}, {30, 40}};
    for (size_t i = 0; i < 2; ++i) {
        // Repeats the path of a mouse position: window (10, 20) becomes frame (50, 100), and (30,
        // 40) becomes (150, 200), before the change to design points.
        const engine::Vec2 design = director()->frameToDesign(
            engine::Vec2(windowPoints[i][0] * float(kFrameW) / 126.0f, windowPoints[i][1] * float(kFrameH) / 224.0f));
        EXPECT_EQ(commands[i].op, ops[i]);
        // Compared exactly, not with EXPECT_FLOAT_EQ: the numbers must come back from the
        // recording's text as the very same floats.
        EXPECT_EQ(float(commands[i].a), design.x) << i;
        EXPECT_EQ(float(commands[i].b), design.y) << i;
    }
    EXPECT_EQ(commands[2].op, shell::Op::Key);
    EXPECT_EQ(commands[2].text, engine::EventKeyboard::nameOfKeyCode(engine::EventKeyboard::KeyCode::X));
    EXPECT_TRUE(commands[2].keyDown);
}

}  // namespace
