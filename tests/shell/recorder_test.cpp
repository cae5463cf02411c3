// What the recorder writes reads back as the same input: every line is a script command, every
// key and pad button a name the script knows, every touch the same float, and the frame times
// add up on the script's clock to exactly the times the window's Director saw.
#include "shell/Recorder.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/RxnGame.h"
#include "shell/GameControl.h"
#include "shell/Script.h"
#include "engine/services/UserDefault.h"
#include "tests/support/GameContextHarness.h"

namespace {

using shell::Command;
using shell::Op;
using Key = engine::EventKeyboard::KeyCode;

// Reads a recording the way a script is read, line by line. The number passed on counts from 1,
// and a line that yields neither a command nor an error is left out, so the result can be shorter
// than the text.
std::vector<Command> parseAll(const std::string& text) {
    std::vector<Command> commands;
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        std::optional<shell::ScriptError> error;
        std::optional<Command> command = shell::parseCommand(line, ++number, error);
        // The message is streamed only when the check fails, so an empty error is not
        // dereferenced.
        EXPECT_FALSE(error) << line << ": " << error->message;
        if (command) commands.push_back(*command);
    }
    return commands;
}

TEST(Recorder, EveryKeyAndPadButtonItWritesIsANameTheScriptKnows) {
    std::ostringstream out;
    shell::Recorder recorder(out);
    std::vector<Key> keys;
    // Walks the enum by number from the entry after None up to Z, so a key added in between is
    // covered without touching this test.
    for (int k = static_cast<int>(Key::None) + 1; k <= static_cast<int>(Key::Z); ++k) {
        keys.push_back(static_cast<Key>(k));
        // Even codes are recorded as pressed and odd ones as released, which lets the check below
        // work out the expected state from the key alone.
        recorder.key(keys.back(), k % 2 == 0);
    }
    const shell::Control pads[] = {shell::Control::A,    shell::Control::B,     shell::Control::X,
                                     shell::Control::Y,    shell::Control::Left,  shell::Control::Right,
                                     shell::Control::Up,   shell::Control::Down,  shell::Control::Back};
    for (shell::Control pad : pads) recorder.pad(pad, true);
    std::vector<Command> commands = parseAll(out.str());
    // One command per call. The loops below index by position, so a missing line has to stop the
    // test here.
    ASSERT_EQ(commands.size(), keys.size() + std::size(pads));
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_EQ(commands[i].op, Op::Key);
        EXPECT_EQ(engine::EventKeyboard::keyCodeFromName(commands[i].text), keys[i]) << commands[i].text;
        EXPECT_EQ(commands[i].keyDown, static_cast<int>(keys[i]) % 2 == 0);
    }
    for (size_t i = 0; i < std::size(pads); ++i) {
        // The pads were recorded after the keys, so pad i is found keys.size() places further on.
        const Command& c = commands[keys.size() + i];
        ASSERT_EQ(c.op, Op::Pad);
        EXPECT_EQ(shell::controlFromPadName(c.text), pads[i]) << c.text;
        EXPECT_TRUE(c.keyDown);
    }
}

TEST(Recorder, TouchesReadBackAsTheSameFloats) {
    // Values that break under short printing: 0.1 and 1/3 have no exact binary form, -7.25e-6 is
    // tiny and negative, and 223.99998 and 126.00001 lie one float step from a whole number, so
    // six digits would turn them into 224 and 126.
    const float points[][2] = {{63.0f, 112.0f}, {0.1f, 1.0f / 3}, {-7.25e-6f, 223.99998f}, {126.00001f, -40.5f}};
    std::ostringstream out;
    shell::Recorder recorder(out);
    for (const auto& p : points) {
        recorder.touch(engine::EventTouch::EventCode::Began, p[0], p[1]);
        recorder.touch(engine::EventTouch::EventCode::Moved, p[0], p[1]);
        recorder.touch(engine::EventTouch::EventCode::Ended, p[0], p[1]);
    }
    recorder.touch(engine::EventTouch::EventCode::Cancelled, 1, 2);
    std::vector<Command> commands = parseAll(out.str());
    // Four points with three phases each, and the single cancel.
    ASSERT_EQ(commands.size(), 13u);
    const Op phases[] = {Op::Down, Op::Move, Op::Up};
    // i % 3 is the phase and i / 3 the point: command 7 is the Move of points[2].
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(commands[i].op, phases[i % 3]);
        EXPECT_EQ(float(commands[i].a), points[i / 3][0]);
        EXPECT_EQ(float(commands[i].b), points[i / 3][1]);
    }
    EXPECT_EQ(commands[12].op, Op::Cancel);
}

TEST(Recorder, FrameTimesAddUpOnTheScriptsClockToTheTimesTheWindowSaw) {
    shell::FrameClock window;
    // There is no earlier frame to measure from, so the first tick gives 0 and only sets the
    // starting time.
    EXPECT_EQ(window.tick(), 0);   // the first frame
    std::ostringstream out;
    shell::Recorder recorder(out);
    // Holds the starting time as well, so it ends with 201 entries for 200 recorded frames, and
    // frame i spans seen[i] to seen[i + 1].
    std::vector<double> seen = {window.now()};
    for (int i = 0; i < 200; ++i) {
        // Rounds 0, 50, 100 and 150 sleep at least 1.7, 16.7, 31.7 and 46.7 ms; the others follow
        // at once, so both long and very short frames are recorded.
        if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::microseconds(1700 + 300 * i));
        const double elapsed = window.tick();
        EXPECT_EQ(window.now(), window.now());   // held through the frame
        // Whole ticks are what makes the differences below exact, so they can be compared without
        // a tolerance.
        EXPECT_EQ(std::fmod(window.now(), shell::FrameClock::kTick), 0);
        seen.push_back(window.now());
        recorder.frame(elapsed);
    }
    // The replay's clock stands somewhere else (the Director only ever takes differences), even
    // far from 0, where times finer than the window's ticks would be rounded away.
    engine::ManualClock replay;
    // 2^30 seconds, where neighbouring doubles are 2^-22 s apart, about 0.24 microseconds. A frame
    // time with a finer part would be rounded when added here.
    replay.set(double(1 << 30));
    double last = replay.now();
    std::vector<Command> commands = parseAll(out.str());
    ASSERT_EQ(commands.size(), 200u);
    for (size_t i = 0; i < commands.size(); ++i) {
        ASSERT_EQ(commands[i].op, Op::Frame);
        replay.advance(commands[i].a);
        // Each frame is compared by itself, so an error in one cannot be cancelled out by the
        // next.
        EXPECT_EQ(replay.now() - last, seen[i + 1] - seen[i]) << i;
        last = replay.now();
    }

    // A gap longer than a script frame (hours in the background) is written as the longest.
    std::ostringstream gap;
    // Three hours are 10800 seconds, above the cap, so 10000 is written.
    shell::Recorder(gap).frame(3 * 3600.0);
    EXPECT_EQ(gap.str(), "frame 10000\n");
}

class RecorderStart : public GameContextHarness {};

TEST_F(RecorderStart, TheFirstLinesGiveAFreshGameTheStoredFieldsItStartedWith) {
    RxnGame* game = sharedGame();
    // sharedGame() is used by other tests too, so the whole state is copied here and put back at
    // the end.
    const RxnGame original = *game;
    game->lang = 4;
    game->coin = 70;
    game->hichr[2] = 31;
    game->unlock[3] = 2;
    game->mode = 1;   // in memory only, not a stored field
    std::ostringstream out;
    shell::Recorder recorder(out);
    recorder.begin(405, 720);
    std::vector<Command> commands = parseAll(out.str());
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0].op, Op::Size);
    EXPECT_EQ(commands[0].a, 405);
    EXPECT_EQ(commands[0].b, 720);

    // Taken before the reset, so that unlock[0], which this test does not set, can be checked as
    // well.
    const RxnGame before = *game;
    *game = RxnGame();
    // Command 0 is the window size; the rest have to be plain field settings that a fresh game
    // accepts.
    for (size_t i = 1; i < commands.size(); ++i) {
        ASSERT_EQ(commands[i].op, Op::Set);
        std::string error;
        ASSERT_TRUE(shell::setGameField(commands[i].text, int(commands[i].a), int(commands[i].b), error)) << error;
    }
    EXPECT_EQ(game->lang, 4);
    EXPECT_EQ(game->coin, 70);
    EXPECT_EQ(game->hichr[2], 31);
    EXPECT_EQ(game->unlock[3], 2);
    EXPECT_EQ(game->unlock[0], before.unlock[0]);
    // mode was 1 when the recording began, so 0 shows that it was not written.
    EXPECT_EQ(game->mode, 0);
    *game = original;
}

// Whatever stored state the loader keeps, the recording's first lines give it back: a settings
// file written by hand or by an older game holds values no menu makes.
TEST_F(RecorderStart, ARecordingReplaysFromAnyStateTheLoaderKeeps) {
    // Each case puts one unusual value in the store. The two extremes need all ten digits to
    // survive the text: a float on the way would turn INT32_MAX into 2147483648.
    struct Case {
        const char* key;
        int value;
    } cases[] = {{"hisym0", -1}, {"unlock3", 12}, {"hichr4", INT32_MIN}, {"unlock15", INT32_MAX},
                 {"coin", INT32_MAX}};
    RxnGame* game = sharedGame();
    const RxnGame original = *game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        engine::UserDefault* store = engine::UserDefault::getInstance();
        store->setIntegerForKey(c.key, c.value);
        // The value goes in through the store and load(), not straight into the game. What load()
        // makes of it is what the replay has to match, so the checks compare with loaded and not
        // with c.value.
        game->load();
        const RxnGame loaded = *game;
        std::ostringstream out;
        shell::Recorder(out).begin(405, 720);

        *game = RxnGame();
        std::vector<Command> commands = parseAll(out.str());
        for (size_t i = 1; i < commands.size(); ++i) {
            std::string error;
            EXPECT_TRUE(shell::setGameField(commands[i].text, int(commands[i].a), int(commands[i].b), error))
                << error;
        }
        EXPECT_EQ(game->coin, loaded.coin);
        EXPECT_EQ(game->lang, loaded.lang);
        // All the fields are compared, not just the one under test, so a setting that spills into
        // a neighbouring slot is noticed.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(game->hisym[i], loaded.hisym[i]) << i;
            EXPECT_EQ(game->hichr[i], loaded.hichr[i]) << i;
        }
        for (int i = 0; i < 16; ++i) EXPECT_EQ(game->unlock[i], loaded.unlock[i]) << i;
        // The store outlives the round, so the key is set to 0 to keep this value out of the next
        // case.
        store->setIntegerForKey(c.key, 0);
    }
    *game = original;
}

}  // namespace
