// The user folder is the player's progress: one game at a time plays on it, a folder in use is
// said so (or waited for, when asked), the lock goes with the game however it ends, and no
// folder is guessed where none was given.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/PlayerFixture.h"

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class UserFolder : public PlayerFixture {
protected:
    std::vector<std::string> launcher(std::vector<std::string> extra = {}) const {
        std::vector<std::string> args = {TAVOMI_LAUNCHER, "--headless", "--script", "-", "--data", TAVOMI_DATA_DIR,
                                         "--user-dir", userDir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    std::unique_ptr<LauncherSession> game(const std::string& errors, std::vector<std::string> extra = {}) {
        return std::make_unique<LauncherSession>(launcher(extra), (userDir / errors).string());
    }
    // On the title: the language grid, and the same language again, which the game saves; back
    // once the game has done so.
    void saveFromTheTitle(LauncherSession& s) {
        const Json state = s.ask("state");
        const int lang = state.is_object() ? state.value("lang", 0) : 0;
        player::tap(s, player::buttonWithPicture(s.ask("dump"), player::kLanguages[lang].flag));
        s.send("wait 0.1");
        player::tap(s, player::buttonWithPicture(s.ask("dump"), player::kLanguages[lang].flag));
        s.send("wait 0.6");
        s.ask("state");   // answered only after the commands before it
    }
    fs::path settings() const { return userDir / "UserDefault.xml"; }
};

TEST_F(UserFolder, ASecondGameOnAFolderInUseSaysSoAndStops) {
    auto first = game("first.txt");
    first->send("wait 2.5");
    first->send("set coin 6");
    saveFromTheTitle(*first);

    LauncherResult second = runProgram(launcher(), "wait 2.5\nset coin 0\nstate\n");
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, "");
    EXPECT_NE(second.err.find("the user folder " + userDir.string() + "/ is in use by another game"),
              std::string::npos) << second.err;

    // The first plays on, its progress whole.
    EXPECT_EQ(first->ask("state")["coin"], 6);
    EXPECT_EQ(first->finish(), 0);
    EXPECT_NE(readFile(settings()).find("<int key=\"coin\" value=\"6\"/>"), std::string::npos) << readFile(settings());
}

TEST_F(UserFolder, AGameAskedToWaitStartsOnceTheFolderIsFree) {
    auto first = game("first.txt");
    first->send("wait 2.5");
    first->send("set coin 6");
    saveFromTheTitle(*first);
    std::ofstream(userDir / "second.txt") << "wait 2.5\nstate\n";
    const pid_t second = startProgram({TAVOMI_LAUNCHER, "--headless", "--script", (userDir / "second.txt").string(),
                                       "--data", TAVOMI_DATA_DIR, "--user-dir", userDir.string(), "--wait-for-folder"},
                                      {}, (userDir / "second-out.txt").string());
    ASSERT_GT(second, 0);
    ::usleep(1500 * 1000);
    int status = 0;
    EXPECT_EQ(::waitpid(second, &status, WNOHANG), 0) << "the second game did not wait";
    EXPECT_EQ(first->finish(), 0);
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    const std::string out = readFile(userDir / "second-out.txt");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("waiting"), std::string::npos) << out;
    EXPECT_NE(out.find("\"coin\":6"), std::string::npos) << out;   // it read what the first saved
}

// A crash or kill -9 ends the lock with the process: nothing stale keeps the next game out.
TEST_F(UserFolder, AKilledGameLeavesNoLockBehind) {
    auto first = game("first.txt");
    first->send("wait 2.5");
    ASSERT_FALSE(first->ask("state").is_null());
    ASSERT_EQ(::kill(first->pid(), SIGKILL), 0);
    EXPECT_EQ(first->finish(), -1);
    LauncherResult next = runProgram(launcher(), "wait 0.1\nstate\n");
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(Json::parse(next.out, nullptr, false).is_object()) << next.out;
}

// Two games on one folder, again and again, each saving what it read plus one while the folder
// is read from outside all along: nothing read is ever empty or damaged, and no save is lost.
TEST_F(UserFolder, TwoGamesInALoopOfStartsAndSavesLoseNothing) {
    constexpr int kRounds = 6;
    std::atomic<bool> playing{true};
    std::atomic<int> reads{0}, badReads{0};
    std::thread reader([&] {
        while (playing) {
            std::ifstream file(settings(), std::ios::binary);
            if (!file) continue;   // before the first save
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            ++reads;
            if (text.find("</settings>") == std::string::npos || text.find("key=\"coin\"") == std::string::npos)
                ++badReads;
        }
    });
    std::mutex seenLock;
    std::multiset<int> coinsSeen;
    std::vector<std::string> errors;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::thread> games;
        for (int g = 0; g < 2; ++g) {
            games.emplace_back([&, round, g] {
                const std::string name = "game-" + std::to_string(round) + "-" + std::to_string(g) + ".txt";
                auto s = game(name, {"--wait-for-folder"});
                s->send("wait 2.5");
                const Json state = s->ask("state");
                const int coin = state.is_object() ? state.value("coin", -1) : -1;
                s->send("set coin " + std::to_string(coin + 1));
                saveFromTheTitle(*s);
                const int status = s->finish();
                std::lock_guard<std::mutex> guard(seenLock);
                coinsSeen.insert(coin);
                const std::string err = readFile(userDir / name);
                if (status != 0 || err.find("damaged") != std::string::npos || err.find("cannot") != std::string::npos)
                    errors.push_back(name + " (status " + std::to_string(status) + "): " + err);
            });
        }
        for (std::thread& t : games) t.join();
    }
    playing = false;
    reader.join();
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Each game read what the one before it saved: 0, 1, ... once each.
    std::multiset<int> expected;
    for (int i = 0; i < 2 * kRounds; ++i) expected.insert(i);
    EXPECT_EQ(coinsSeen, expected);
    EXPECT_NE(readFile(settings()).find("<int key=\"coin\" value=\"" + std::to_string(2 * kRounds) + "\"/>"),
              std::string::npos) << readFile(settings());
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(badReads.load(), 0) << "of " << reads.load() << " reads";
}

// One game saving in a loop while others keep trying to start on its folder: each of them is
// turned away, and the saves go on whole.
TEST_F(UserFolder, GamesStartingBesideOneThatSavesAreTurnedAwayAndChangeNothing) {
    auto first = game("first.txt");
    first->send("wait 2.5");
    for (int save = 1; save <= 5; ++save) {
        first->send("set coin " + std::to_string(100 + save));
        saveFromTheTitle(*first);
        LauncherResult other = runProgram(launcher(), "set coin 0\nwait 2.5\nstate\n");
        EXPECT_EQ(other.status, 1) << other.err;
        EXPECT_NE(readFile(settings()).find("value=\"" + std::to_string(100 + save) + "\""), std::string::npos);
    }
    EXPECT_EQ(first->finish(), 0);
    EXPECT_EQ(readFile(userDir / "first.txt"), "");
}

// With no absolute HOME and no absolute XDG_DATA_HOME there is no user folder to take: the
// launcher says so rather than guess one (a shared one in /tmp, or one under the working folder).
TEST_F(UserFolder, NoUsableHomeIsRefusedUnlessAFolderIsGiven) {
    const std::string relative = "tavomi-relative-home-" + std::to_string(::getpid());
    struct Case {
        std::string home, dataHome;
    } cases[] = {{"", ""}, {relative, ""}, {"", relative}, {relative, relative + "/data"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("HOME=" + c.home + " XDG_DATA_HOME=" + c.dataHome);
        LauncherResult run = runProgram({TAVOMI_LAUNCHER, "--headless", "--script", "-", "--data", TAVOMI_DATA_DIR},
                                        "wait 0.1\nstate\n", {"HOME=" + c.home, "XDG_DATA_HOME=" + c.dataHome});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("no user folder"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--user-dir"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(relative));
    }
    LauncherResult given = runProgram(launcher(), "wait 0.1\nstate\n", {"HOME=", "XDG_DATA_HOME="});
    EXPECT_EQ(given.status, 0) << given.err;

    // A relative XDG_DATA_HOME is ignored for HOME's own folder.
    const fs::path home = userDir / "home";
    fs::create_directories(home);
    LauncherResult homeOnly = runProgram({TAVOMI_LAUNCHER, "--headless", "--script", "-", "--data", TAVOMI_DATA_DIR},
                                         "wait 0.1\nstate\n", {"HOME=" + home.string(), "XDG_DATA_HOME=" + relative});
    EXPECT_EQ(homeOnly.status, 0) << homeOnly.err;
    EXPECT_TRUE(fs::is_directory(home / ".local/share/Tavomi"));
    EXPECT_FALSE(fs::exists(relative));
    fs::remove_all(relative);
}

// A file-size limit (ulimit -f) makes a save or a shot fail as a write: said, nothing torn left,
// the old file kept, the game still running.
TEST_F(UserFolder, AFileSizeLimitFailsTheWriteAndKillsNothing) {
    const std::string before = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings>\n"
                               "    <int key=\"coin\" value=\"5\"/>\n</settings>\n";
    std::ofstream(settings()) << before;
    std::vector<std::string> limited = {"/usr/bin/prlimit", "--fsize=200", "--"};
    for (const std::string& a : launcher()) limited.push_back(a);
    {
        LauncherSession s(limited, (userDir / "errors.txt").string());
        s.send("wait 2.5");
        s.send("set coin 9");
        saveFromTheTitle(s);
        EXPECT_EQ(s.ask("state")["coin"], 9);   // still playing, the run's coins in memory
        EXPECT_EQ(s.finish(), 0);
    }
    const std::string errors = readFile(userDir / "errors.txt");
    EXPECT_NE(errors.find("cannot save"), std::string::npos) << errors;
    EXPECT_NE(errors.find("File too large"), std::string::npos) << errors;
    EXPECT_EQ(readFile(settings()), before);

    limited[1] = "--fsize=4096";
    const fs::path shots = userDir / "shots";
    fs::create_directories(shots);
    LauncherResult shot = runProgram(limited, "step 1\nshot " + (shots / "a.png").string() + "\nstate\n");
    EXPECT_EQ(shot.status, 2);
    EXPECT_NE(shot.err.find("line 2: cannot write screenshot"), std::string::npos) << shot.err;
    EXPECT_TRUE(fs::is_empty(shots)) << "a torn or temporary file is left";

    for (const auto& entry : fs::directory_iterator(userDir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

}  // namespace
