// Pads plugged in and pulled out while the game runs, on SDL's virtual game controllers (their
// button n is the controller button n).
#include "shell/Gamepads.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using shell::Control;
using Press = std::pair<Control, bool>;

// Feeds SDL's events through `pads` and records each press and release it reports, in order, so
// the tests can compare whole sequences.
class GamepadsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    void TearDown() override {
        // Goes from the last index down, because detaching a pad shifts the indices of those after
        // it.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) SDL_JoystickDetachVirtual(i);
        // Hands the removals to `pads` while the subsystem is still running.
        pump();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // A new virtual pad; its instance id.
    SDL_JoystickID plugIn() {
        // The last argument asks for no hats, so the directional pad arrives as plain buttons.
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        // Kept instead of the index, which changes when other pads come and go.
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        // `pads` opens the new pad while handling its arrival, so this has to happen before set()
        // can find it.
        pump();
        return id;
    }
    void pullOut(SDL_JoystickID id) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        pump();
    }
    void set(SDL_JoystickID id, SDL_GameControllerButton button, bool down) {
        // SDL finds a joystick by its instance id only once it is open, so null means `pads` never
        // opened it.
        SDL_Joystick* joystick = SDL_JoystickFromInstanceID(id);
        ASSERT_NE(joystick, nullptr) << "the pad was not opened";
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
        // The virtual button only stores a state; the update turns the change into an event, which
        // pump() then delivers.
        SDL_JoystickUpdate();
        pump();
    }
    void pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) pads.handle(event, [this](Control c, bool down) { presses.push_back({c, down}); });
    }

    shell::Gamepads pads;
    std::vector<Press> presses;
};

TEST_F(GamepadsTest, APadPluggedInWhileRunningPressesByItsButtonsPlaces) {
    const SDL_JoystickID pad = plugIn();
    EXPECT_EQ(pads.count(), 1);
    const struct {
        SDL_GameControllerButton button;
        Control control;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, Control::A},           {SDL_CONTROLLER_BUTTON_B, Control::B},
        {SDL_CONTROLLER_BUTTON_X, Control::X},           {SDL_CONTROLLER_BUTTON_Y, Control::Y},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Control::Left}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Control::Right},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, Control::Up},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Control::Down},
        {SDL_CONTROLLER_BUTTON_BACK, Control::Back},      {SDL_CONTROLLER_BUTTON_START, Control::Menu},
    };
    for (const auto& c : cases) {
        presses.clear();
        set(pad, c.button, true);
        set(pad, c.button, false);
        // Compares the full list, so a press reported twice or a missing release fails too.
        EXPECT_EQ(presses, (std::vector<Press>{{c.control, true}, {c.control, false}})) << int(c.button);
    }
    presses.clear();
    set(pad, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);   // no part in the game
    EXPECT_TRUE(presses.empty());
}

TEST_F(GamepadsTest, APadPulledOutLetsGoOfWhatItHeldAndTheOtherPlaysOn) {
    const SDL_JoystickID first = plugIn();
    const SDL_JoystickID second = plugIn();
    EXPECT_EQ(pads.count(), 2);
    set(first, SDL_CONTROLLER_BUTTON_A, true);
    set(first, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    set(second, SDL_CONTROLLER_BUTTON_B, true);
    // Drops the three presses made so far, leaving only what the unplugging itself causes.
    presses.clear();
    pullOut(first);
    EXPECT_EQ(pads.count(), 1);
    // One release for each button the first pad held, and none for B, which the second pad still
    // holds.
    EXPECT_EQ(presses, (std::vector<Press>{{Control::A, false}, {Control::Up, false}}));

    presses.clear();
    set(second, SDL_CONTROLLER_BUTTON_B, false);
    set(second, SDL_CONTROLLER_BUTTON_X, true);
    // B's release still arrives, so the second pad's held button was not forgotten with the first
    // pad.
    EXPECT_EQ(presses, (std::vector<Press>{{Control::B, false}, {Control::X, true}}));

    // Plugged in again, it plays like any other.
    const SDL_JoystickID again = plugIn();
    // The returning pad counts as a new one: 1 was left after the removal, and now there are 2.
    EXPECT_EQ(pads.count(), 2);
    presses.clear();
    set(again, SDL_CONTROLLER_BUTTON_A, true);
    EXPECT_EQ(presses, (std::vector<Press>{{Control::A, true}}));
}

TEST_F(GamepadsTest, OtherEventsAreNotThePads) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    // False tells the caller that the event was not used here.
    EXPECT_FALSE(pads.handle(key, [](Control, bool) {}));
}

}  // namespace
