// The window launcher on a virtual X display (Xvfb), driven by synthetic input (xdotool) the way
// a player drives it: a recorded run replays headless to the same state and scene, and the
// window's place, the mute and the screenshot key do what they say. Skipped only when Xvfb
// cannot start. And the window's whole life under SDL's dummy video driver, which needs no
// display at all.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/LauncherFixture.h"
#include "tests/e2e/Picture.h"

namespace {

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void sleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// "name value" lines as a map.
std::map<std::string, int> settingsIn(const fs::path& path) {
    std::map<std::string, int> values;
    std::istringstream in(readFile(path));
    std::string name;
    int value = 0;
    while (in >> name >> value) values[name] = value;
    return values;
}

// A virtual X display of its own, on a display number the server picks.
class VirtualDisplay {
public:
    // False with `why` when there is no Xvfb or it does not start.
    bool start(const fs::path& log, std::string& why) {
        const std::string xvfb = findProgram("Xvfb");
        if (xvfb.empty()) {
            why = "no Xvfb on PATH";
            return false;
        }
        int fds[2];
        if (::pipe(fds) != 0) {
            why = "no pipe for Xvfb's display number";
            return false;
        }
        pid_ = startProgram({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"},
                            {}, log.string());
        ::close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (pid_ > 0 && ::poll(&ready, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) {
            why = "Xvfb did not start: " + readFile(log);
            return false;
        }
        display_ = ":" + number;
        return true;
    }
    ~VirtualDisplay() {
        if (pid_ > 0) stopProgram(pid_, 5);
    }
    const std::string& name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

class WindowLauncher : public Launcher {
protected:
    void SetUp() override {
        Launcher::SetUp();
        xdotool = findProgram("xdotool");
        ASSERT_FALSE(xdotool.empty()) << "no xdotool on PATH (scripts/setup.sh installs it)";
        std::string why;
        if (!display.start(userDir / "xvfb.log", why)) GTEST_SKIP() << why;
    }
    void TearDown() override {
        if (window > 0) stopProgram(window, 10);
        Launcher::TearDown();
    }

    std::vector<std::string> environment() const {
        std::vector<std::string> env = {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};
        // Under the address sanitizer: the X and GL client libraries keep memory at start-up that
        // nobody frees, in frames the leak checker cannot unwind through to name or suppress. The
        // window's own code is leak-checked under SDL's dummy video driver (below).
        if (const char* asan = std::getenv("ASAN_OPTIONS")) env.push_back(std::string("ASAN_OPTIONS=") + asan + ":detect_leaks=0");
        return env;
    }
    std::string xdo(std::vector<std::string> args) {
        args.insert(args.begin(), xdotool);
        return runProgram(args, "", environment()).out;
    }

    // Opens the game's window and waits for it to show, focused; the window's X id.
    std::string open(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {TAVOMI_LAUNCHER, "--data", TAVOMI_DATA_DIR, "--user-dir", userDir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        window = startProgram(args, environment(), log().string());
        EXPECT_GT(window, 0);
        // The id counts once the same one is found twice in a row: a window made again at the
        // start (as SDL does for a renderer the window was not made for) is not the game's.
        std::string seen;
        for (int tries = 0; tries < 300; ++tries) {
            std::istringstream found(xdo({"search", "--name", "^Tavomi$"}));
            std::string id;
            if (found >> id && id == seen) {
                xdo({"windowfocus", "--sync", id});
                return id;
            }
            seen = id;
            sleepFor(0.1);
        }
        ADD_FAILURE() << "no window came up: " << readFile(log());
        return "";
    }
    // Closes the window as the desktop does; its exit status.
    int close() {
        const int status = stopProgram(window, 10);
        window = -1;
        return status;
    }
    fs::path log() const { return userDir / "window.log"; }

    // A click at a design point of the default 405 x 720 window (126 x 224 design, y up).
    void click(const std::string& id, double x, double y) {
        const double scale = 405.0 / 126.0;
        xdo({"mousemove", "--window", id, std::to_string(int(x * scale)), std::to_string(int(720 - y * scale)), "click",
             "1"});
    }
    void key(const std::string& name) { xdo({"key", name}); }

    VirtualDisplay display;
    std::string xdotool;
    pid_t window = -1;
};

TEST_F(WindowLauncher, ARunPlayedInTheWindowReplaysHeadlessToTheSameStateAndScene) {
    const fs::path recording = userDir / "run.txt";
    const std::string id = open({"--record", recording.string()});
    ASSERT_FALSE(id.empty());
    sleepFor(3);   // the logo, then the title
    key("Down");   // by keys: the focus frame to the P set, and press it
    key("Return");
    sleepFor(1.2);
    click(id, 63, 31);   // character select's back button
    sleepFor(1.2);
    // Away and back: the game stops in the background and goes on in the foreground.
    const std::string root = xdo({"search", "--maxdepth", "0", "--name", ""});
    xdo({"windowfocus", root.substr(0, root.find('\n'))});
    sleepFor(0.5);
    xdo({"windowfocus", "--sync", id});
    sleepFor(0.3);
    click(id, 14, 26.5);   // the flag opens the languages
    sleepFor(0.5);
    click(id, 63, 83.5);   // English: saved, the title again
    sleepFor(1.2);
    xdo({"mousemove", "--window", id, "200", "400", "mousedown", "1", "mousemove", "--window", id, "300", "300",
         "mouseup", "1"});   // a drag that presses nothing
    sleepFor(0.3);
    // By keys into a run: the X set, the first fighter, the first level; then answers.
    for (int menu = 0; menu < 3; ++menu) {
        key("Return");
        sleepFor(1.2);
    }
    sleepFor(3.5);   // the walk-in and "Ready" until the first prompt
    for (const char* answer : {"a", "b", "x", "y", "Down", "Up"}) {
        key(answer);
        sleepFor(0.3);
    }
    ASSERT_EQ(close(), 0) << readFile(log());

    const std::string text = readFile(recording);
    for (const char* line : {"\nkey down down\n", "\nkey enter up\n", "\nbackground\n", "\nforeground\n", "\ndown ",
                             "\nmove ", "\nup "})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    const size_t state = text.find("\n# state "), dump = text.find("\n# dump ");
    ASSERT_NE(state, std::string::npos);
    ASSERT_NE(dump, std::string::npos);
    const std::string windowState = text.substr(state + 9, text.find('\n', state + 1) - state - 9);
    const std::string windowDump = text.substr(dump + 8, text.find('\n', dump + 1) - dump - 8);
    EXPECT_EQ(Json::parse(windowState)["lang"], 1) << "the run did not get to pick English";
    const Json scene = Json::parse(windowDump);
    ASSERT_EQ(scene["children"].size(), 1u) << "ended during a scene change";
    EXPECT_EQ(scene["children"][0]["class"], "RxnPlayLayer") << "the run did not get to play";

    // Played headless, in a user folder of its own, it ends in the same state and scene.
    const fs::path elsewhere = userDir / "replay";
    fs::create_directories(elsewhere);
    LauncherResult replay = runProgram(
        {TAVOMI_LAUNCHER, "--headless", "--script", "-", "--data", TAVOMI_DATA_DIR, "--user-dir", elsewhere.string()},
        text + "state\ndump\n");
    ASSERT_EQ(replay.status, 0) << replay.err;
    const std::vector<std::string> lines = replay.lines();
    ASSERT_EQ(lines.size(), 2u) << replay.out;
    EXPECT_EQ(lines[0], windowState);
    EXPECT_EQ(lines[1], windowDump);
}

TEST_F(WindowLauncher, ItsPlaceAndTheMuteSurviveARestartAndF12WritesTheFrame) {
    std::string id = open();
    ASSERT_FALSE(id.empty());
    xdo({"windowmove", "--sync", id, "100", "80"});
    key("m");
    sleepFor(2);   // the logo has faded in from black, even on a slow machine
    key("F12");
    std::string shot;
    for (int tries = 0; tries < 100 && shot.empty(); ++tries) {
        sleepFor(0.1);
        const std::string said = readFile(log());
        const size_t at = said.find("tavomi: screenshot ");
        if (at != std::string::npos) shot = said.substr(at + 19, said.find('\n', at) - at - 19);
    }
    ASSERT_EQ(close(), 0) << readFile(log());
    ASSERT_FALSE(shot.empty()) << readFile(log());
    EXPECT_EQ(fs::path(shot).parent_path(), userDir);
    const Picture picture = readPicture(shot);
    EXPECT_EQ(picture.width, 405);
    EXPECT_EQ(picture.height, 720);
    EXPECT_GT(picture.colourCount(), 4u);   // the game's frame, not a blank one

    std::map<std::string, int> saved = settingsIn(userDir / "Desktop.txt");
    EXPECT_EQ(saved["x"], 100);
    EXPECT_EQ(saved["y"], 80);
    EXPECT_EQ(saved["width"], 405);
    EXPECT_EQ(saved["muted"], 1);

    // The next start opens where the last one was left, muted, until M again.
    id = open();
    ASSERT_FALSE(id.empty());
    sleepFor(2);   // on a slow machine the window shows before the game reads its keys
    const std::string geometry = xdo({"getwindowgeometry", "--shell", id});
    EXPECT_NE(geometry.find("X=100\n"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Y=80\n"), std::string::npos) << geometry;
    key("m");
    sleepFor(0.5);
    ASSERT_EQ(close(), 0) << readFile(log());
    EXPECT_EQ(settingsIn(userDir / "Desktop.txt")["muted"], 0);
}

// The window shows the game's icon from the data: X holds it as width, height, then one ARGB
// number a pixel, and every pixel is the data's.
TEST_F(WindowLauncher, TheWindowShowsTheGamesIcon) {
    const std::string xprop = findProgram("xprop");
    ASSERT_FALSE(xprop.empty()) << "no xprop on PATH (scripts/setup.sh installs it)";
    const std::string id = open();
    ASSERT_FALSE(id.empty());
    sleepFor(1);
    // As plain numbers, not the picture xprop draws of an icon by default.
    const std::string said =
        runProgram({xprop, "-id", id, "-f", "_NET_WM_ICON", "32c", " = $0+\n", "_NET_WM_ICON"}, "", environment()).out;
    ASSERT_EQ(close(), 0) << readFile(log());
    const size_t equals = said.find('=');
    ASSERT_NE(equals, std::string::npos) << "no icon on the window: " << said;
    std::vector<uint32_t> numbers;
    std::istringstream values(said.substr(equals + 1));
    for (std::string value; std::getline(values, value, ',');) numbers.push_back(uint32_t(std::stoul(value, nullptr, 0)));

    const Picture icon = readPicture(fs::path(TAVOMI_DATA_DIR) / "Data/TavomiData/icon.png");
    ASSERT_GT(icon.width, 0);
    ASSERT_EQ(numbers.size(), 2u + size_t(icon.width) * icon.height) << said.substr(0, 200);
    EXPECT_EQ(numbers[0], uint32_t(icon.width));
    EXPECT_EQ(numbers[1], uint32_t(icon.height));
    int differing = 0;
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            const uint8_t* p = icon.at(x, y);
            const uint32_t argb = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            differing += numbers[2 + size_t(y) * icon.width + x] != argb;
        }
    EXPECT_EQ(differing, 0);
}

// What Desktop.txt says is fitted to the screen there is (1280 x 1024 here): a size beyond it,
// or beyond what --size takes, and a place off every screen, open a window on it; one that is
// no file neither holds up the start nor is written over.
TEST_F(WindowLauncher, DesktopSettingsBeyondTheScreenOrNoFileOpenAWindowThatFits) {
    std::ofstream(userDir / "Desktop.txt") << "x -7552\ny -7680\nwidth 16384\nheight 16384\nfullscreen 0\nmuted 0\n";
    ASSERT_FALSE(open().empty());
    sleepFor(1);
    ASSERT_EQ(close(), 0) << readFile(log());
    std::map<std::string, int> saved = settingsIn(userDir / "Desktop.txt");
    ASSERT_EQ(saved.size(), 9u) << readFile(userDir / "Desktop.txt");   // the window's six, the pause's three
    EXPECT_LE(saved["width"], 1280);
    EXPECT_LE(saved["height"], 1024);
    EXPECT_GE(saved["x"], 0);
    EXPECT_GE(saved["y"], 0);
    EXPECT_LE(saved["x"] + saved["width"], 1280);
    EXPECT_LE(saved["y"] + saved["height"], 1024);

    fs::remove(userDir / "Desktop.txt");
    ASSERT_EQ(::mkfifo((userDir / "Desktop.txt").c_str(), 0600), 0);
    ASSERT_FALSE(open().empty()) << "the start waited on the pipe";
    EXPECT_EQ(close(), 0) << readFile(log());
    EXPECT_TRUE(fs::is_fifo(userDir / "Desktop.txt"));
    EXPECT_NE(readFile(log()).find("Desktop.txt is not a regular file"), std::string::npos) << readFile(log());
}

// Full screen and back under a window manager: the window comes back to its own size, and
// that is the size it remembers.
TEST_F(WindowLauncher, FullScreenAndBackUnderAWindowManagerComesBackToItsOwnSize) {
    const std::string openbox = findProgram("openbox");
    ASSERT_FALSE(openbox.empty()) << "no openbox on PATH (scripts/setup.sh installs it)";
    const pid_t manager = startProgram({openbox}, environment(), (userDir / "openbox.log").string());
    ASSERT_GT(manager, 0);
    const std::string id = open();
    ASSERT_FALSE(id.empty());
    sleepFor(2);   // the window manager has taken the window, even on a slow machine
    auto sizeIs = [&](const std::string& width, const std::string& height) {
        for (int tries = 0; tries < 30; ++tries) {
            const std::string geometry = xdo({"getwindowgeometry", "--shell", id});
            if (geometry.find("WIDTH=" + width + "\n") != std::string::npos &&
                geometry.find("HEIGHT=" + height + "\n") != std::string::npos)
                return true;
            sleepFor(0.1);
        }
        return false;
    };
    // On a slow machine a key can come before the game reads keys: F11 until the size is there.
    // Leaving full screen at the wrong size is never 405 x 720, however often F11 is pressed.
    auto f11Until = [&](const std::string& width, const std::string& height) {
        for (int presses = 0; presses < 5; ++presses) {
            xdo({"windowfocus", "--sync", id});
            key("F11");
            if (sizeIs(width, height)) return true;
        }
        return false;
    };
    ASSERT_TRUE(sizeIs("405", "720")) << xdo({"getwindowgeometry", "--shell", id});
    ASSERT_TRUE(f11Until("1280", "1024")) << xdo({"getwindowgeometry", "--shell", id});
    sleepFor(0.5);   // frames drawn full screen
    EXPECT_TRUE(f11Until("405", "720")) << xdo({"getwindowgeometry", "--shell", id});
    sleepFor(0.5);
    ASSERT_EQ(close(), 0) << readFile(log());
    stopProgram(manager, 5);
    std::map<std::string, int> saved = settingsIn(userDir / "Desktop.txt");
    EXPECT_EQ(saved["width"], 405);
    EXPECT_EQ(saved["height"], 720);
    EXPECT_EQ(saved["fullscreen"], 0);
}

// Under a window manager, which puts its frame round the window: each start opens the window's
// inside exactly where the last one was left, three starts running.
TEST_F(WindowLauncher, UnderAWindowManagerEachStartOpensExactlyWhereTheLastWasLeft) {
    const std::string openbox = findProgram("openbox");
    ASSERT_FALSE(openbox.empty()) << "no openbox on PATH (scripts/setup.sh installs it)";
    const pid_t manager = startProgram({openbox}, environment(), (userDir / "openbox.log").string());
    ASSERT_GT(manager, 0);
    sleepFor(1);
    // The place as SDL reads it (what Desktop.txt holds) and as X reports it, at the first close.
    std::map<std::string, int> first;
    std::string firstPlace;
    for (int start = 0; start < 3; ++start) {
        const std::string id = open();
        ASSERT_FALSE(id.empty());
        sleepFor(2);   // the window manager has placed the window, even on a slow machine
        if (start == 0) xdo({"windowmove", "--sync", id, "200", "150"});
        sleepFor(0.5);
        const std::string geometry = xdo({"getwindowgeometry", "--shell", id});
        const std::string place = geometry.substr(geometry.find("X="), geometry.find("WIDTH=") - geometry.find("X="));
        ASSERT_EQ(close(), 0) << readFile(log());
        const std::map<std::string, int> saved = settingsIn(userDir / "Desktop.txt");
        if (start == 0) {
            first = saved;
            firstPlace = place;
            continue;
        }
        EXPECT_EQ(saved.at("x"), first.at("x")) << "start " << start;
        EXPECT_EQ(saved.at("y"), first.at("y")) << "start " << start;
        EXPECT_EQ(place, firstPlace) << "start " << start;
    }
    stopProgram(manager, 5);
}

// No display and no input: the window opens, plays frames, records and closes, leaving a
// recording that replays and the settings it remembers.
TEST_F(Launcher, AWindowWithoutInputRecordsARunThatReplaysAndClosesCleanly) {
    const fs::path recording = userDir / "run.txt";
    const pid_t window = startProgram({TAVOMI_LAUNCHER, "--data", TAVOMI_DATA_DIR, "--user-dir", userDir.string(),
                                       "--record", recording.string()},
                                      {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, (userDir / "window.log").string());
    ASSERT_GT(window, 0);
    size_t frames = 0;
    for (int tries = 0; tries < 300 && frames < 120; ++tries) {
        sleepFor(0.1);
        const std::string text = readFile(recording);
        frames = 0;
        for (size_t at = text.find("\nframe "); at != std::string::npos; at = text.find("\nframe ", at + 1)) ++frames;
    }
    EXPECT_GE(frames, 120u);
    ASSERT_EQ(stopProgram(window, 30), 0) << readFile(userDir / "window.log");
    EXPECT_EQ(settingsIn(userDir / "Desktop.txt").count("muted"), 1u);

    const std::string text = readFile(recording);
    const size_t state = text.find("\n# state ");
    ASSERT_NE(state, std::string::npos) << text.substr(0, 400);
    LauncherResult replay = play(text + "state\n");
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(replay.out, text.substr(state + 9, text.find('\n', state + 1) - state - 8));
}

}  // namespace
