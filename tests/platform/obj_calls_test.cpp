// The Java bridge as the desktop game sees it: no Java VM, so every call is skipped, yet each
// one is recorded for the launcher's `bridge` command.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/JniHelper.h"
#include "platform/ObjCalls.h"
#include "settings/BridgeSettings.h"

namespace {

// The time every test here sees; it moves only when a test assigns it, so spacing results do not
// depend on real time.
int64_t g_now = 0;
int64_t fakeClock() { return g_now; }

class ObjCallsDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps OpenURL and ShowMoreApps from starting a real browser. DesktopBrowser removes the
        // setting again after this set-up.
        setenv("TAVOMI_NO_BROWSER", "1", 1);
        ObjCalls::setClock(fakeClock);
        g_now = 1000;
        // The time and the call log are shared by the whole process, so both are reset here, or an
        // earlier test could change the result of a later one.
        ObjCalls::lastInterstitialTime = 0;
        ObjCalls::takeCallLog();
    }
    void TearDown() override {
        ObjCalls::setClock(nullptr);
        ObjCalls::takeCallLog();
    }
};

// Builds one expected log line. The args text goes in as it stands, so callers write it as
// finished JSON, with quotes around strings: "7,\"ach.first\",1" becomes "args":[7,"ach.first",1].
// Nothing is escaped here.
std::string call(const std::string& method, const std::string& sig, const std::string& args = "") {
    return "{\"method\":\"" + method + "\",\"sig\":\"" + sig + "\",\"args\":[" + args + "]}";
}

TEST_F(ObjCallsDesktop, EveryCallIsRecordedWithItsSignatureAndArguments) {
    const std::string page =
        std::string(bridge_settings::kStoreDeveloperPage) + bridge_settings::kStoreDeveloperId;
    struct Case {
        const char* name;
        std::function<void()> run;
        // The lines in the order they must appear; an empty list means that the call must leave no
        // record.
        std::vector<std::string> expected;
    };
    // The clock stays at 1000 through the whole table. onCreate and ADS_Init move the last
    // interstitial time to 1000, so the later request with 0 seconds has 0 elapsed, which is
    // enough to reach the cache check. Without Java that check answers no, so no show call follows
    // it.
    const std::vector<Case> cases = {
        {"onCreate", ObjCalls::onCreate,
         {call("onGameCenterInit", "()V"), call("onAdmobInit", "(IIZ)V", "8,0,false"),
          call("onADS_Init", "()V")}},
        {"AuthenticateLocalUser", ObjCalls::AuthenticateLocalUser, {call("onGameCenterInit", "()V")}},
        {"AdsBannerInit drops its first argument", [] { ObjCalls::AdsBannerInit(99, -3, true); },
         {call("onAdmobInit", "(IIZ)V", "8,-3,true")}},
        {"ADS_Init", ObjCalls::ADS_Init, {call("onADS_Init", "()V")}},
        {"SleepEnabled", [] { ObjCalls::SleepEnabled(false); }, {call("onSleepEnabled", "(Z)V", "false")}},
        {"OpenURL", [] { ObjCalls::OpenURL("https://example.test/a?b=1"); },
         {call("onCallOpenUrl", "(Ljava/lang/String;)V", "\"https://example.test/a?b=1\"")}},
        {"OpenURL of null passes empty text", [] { ObjCalls::OpenURL(nullptr); },
         {call("onCallOpenUrl", "(Ljava/lang/String;)V", "\"\"")}},
        {"ShowMoreApps", ObjCalls::ShowMoreApps,
         {call("onCallOpenUrl", "(Ljava/lang/String;)V", "\"" + page + "\"")}},
        {"AdsBannerShutdown", ObjCalls::AdsBannerShutdown, {call("onAdmobShutdown", "()V")}},
        {"AdsBannerVisibled", [] { ObjCalls::AdsBannerVisibled(true); },
         {call("onAdmobVisibled", "(Z)V", "true")}},
        {"ADS_ShowInterstitial stops when the cache check is missing",
         [] { ObjCalls::ADS_ShowInterstitial(0); }, {call("onCB_HasCache", "()I")}},
        {"ADS_HasInterstitialCached", [] { ObjCalls::ADS_HasInterstitialCached(); },
         {call("onCB_HasCache", "()I")}},
        {"IsGameCenterAvailable asks nothing", [] { ObjCalls::IsGameCenterAvailable(); }, {}},
        {"CloseGameCenter", ObjCalls::CloseGameCenter, {call("onCloseGameCenter", "()V")}},
        {"ShowAchievement", ObjCalls::ShowAchievement, {call("onShowAchievement", "()V")}},
        {"ShowLeaderboard", ObjCalls::ShowLeaderboard, {call("onShowLeaderboards", "()V")}},
        {"ReportScore", [] { ObjCalls::ReportScore(1234, "board.lv1"); },
         {call("onReportScore", "(ILjava/lang/String;I)V", "1234,\"board.lv1\",0")}},
        {"ReportAchievement", [] { ObjCalls::ReportAchievement(7, "ach.first"); },
         {call("onReportAchievement", "(ILjava/lang/String;I)V", "7,\"ach.first\",1")}},
    };
    for (const Case& c : cases) {
        c.run();
        // Taking the log also empties it, so each case is compared with its own records alone.
        EXPECT_EQ(ObjCalls::takeCallLog(), c.expected) << c.name;
    }
}

// The two defaults differ: the cache check comes back false, while game center availability is
// true and is answered without asking Java.
TEST_F(ObjCallsDesktop, WithoutJavaTheAnswersAreThoseOfMissingMethods) {
    EXPECT_FALSE(ObjCalls::ADS_HasInterstitialCached());
    EXPECT_TRUE(ObjCalls::IsGameCenterAvailable());

    // 1000 seconds have passed since 0, so the spacing allows the request; it ends at the cache
    // check.
    ObjCalls::ADS_ShowInterstitial(0);
    EXPECT_EQ(ObjCalls::lastInterstitialTime, 0) << "nothing shown, so the time stays";

    // Start-up and ADS_Init both set the last time to the current clock, so the spacing counts
    // from there even though no interstitial was shown.
    g_now = 5000;
    ObjCalls::onCreate();
    EXPECT_EQ(ObjCalls::lastInterstitialTime, 5000);
    g_now = 6000;
    ObjCalls::ADS_Init();
    EXPECT_EQ(ObjCalls::lastInterstitialTime, 6000);
}

// The rule is that now minus last must be at least the given seconds. With last 1000 and 120
// seconds, 1119 gives 119 and is refused, while 1120 gives 120 and passes. Negative spacing
// follows the same rule: 996 gives -4, which is not below -5, but 994 gives -6. In the rows at the
// limits the difference is 0, though last plus seconds would overflow.
TEST_F(ObjCallsDesktop, InterstitialSpacing) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t last, now;
        int seconds;
        // Whether the request gets past the spacing and on to the cache check.
        bool asks;
    };
    const Case cases[] = {
        {1000, 1119, 120, false},  {1000, 1120, 120, true}, {1000, 1000, 0, true},
        {1000, 999, 0, false},     {1000, 996, -5, true},   {1000, 994, -5, false},
        {0, 120, 120, true},       {kMax, kMax, 120, false}, {kMin, kMin, -5, true},
    };
    for (const Case& c : cases) {
        ObjCalls::lastInterstitialTime = c.last;
        g_now = c.now;
        ObjCalls::ADS_ShowInterstitial(c.seconds);
        // One record is the cache check itself. Its answer is no without Java, so a second record
        // never follows, and the size alone tells whether the spacing let the request through.
        EXPECT_EQ(ObjCalls::takeCallLog().size(), c.asks ? 1u : 0u)
            << "last " << c.last << " now " << c.now << " seconds " << c.seconds;
        // A request that shows nothing must not restart the spacing, whichever way the check went.
        EXPECT_EQ(ObjCalls::lastInterstitialTime, c.last);
    }
}

TEST_F(ObjCallsDesktop, TextIsEscapedIntoValidJson) {
    // Covers a quote, a backslash, named and unnamed control characters, valid two-byte and
    // four-byte UTF-8, and two broken bytes. The byte ff can never occur in UTF-8, and c3 needs a
    // continuation byte but is followed by a space. Each of them becomes its own replacement
    // character, ef bf bd. The spaces after the hex escapes matter: a following hex digit would be
    // read as part of the escape.
    ObjCalls::OpenURL("q\"b\\s\n\t\x01 caf\xc3\xa9 \xf0\x9f\x98\x80 bad\xff\xc3 end");
    const std::vector<std::string> log = ObjCalls::takeCallLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], call("onCallOpenUrl", "(Ljava/lang/String;)V",
                           "\"q\\\"b\\\\s\\n\\t\\u0001 caf\xc3\xa9 \xf0\x9f\x98\x80 "
                           "bad\xef\xbf\xbd\xef\xbf\xbd end\""));
}

// Masking has to work in either letter case, for several signatures in one text and in any string
// argument, not just in addresses.
TEST_F(ObjCallsDesktop, ChartboostSignatureIsMaskedInTheLog) {
    const std::string secret = bridge_settings::kChartboostAppSignature;
    std::string upper = secret;
    // The cast to unsigned char is needed because toupper is undefined for negative values.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only the line is turned to lower case, so the constant itself has to be lower case for a
    // match to be found.
    const auto leaks = [&](std::string line) {
        for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return line.find(secret) != std::string::npos;
    };

    // The b parameter holds two signatures back to back, so each must give its own four stars,
    // eight in all.
    ObjCalls::OpenURL(("https://x.test/?a=" + secret + "&b=" + upper + secret).c_str());
    ObjCalls::ReportScore(1, secret.c_str());
    const std::vector<std::string> log = ObjCalls::takeCallLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_FALSE(leaks(log[0]) || leaks(log[1])) << "the signature shows in a log line";
    EXPECT_NE(log[0].find("?a=****&b=********\""), std::string::npos);
    EXPECT_EQ(log[1], call("onReportScore", "(ILjava/lang/String;I)V", "1,\"****\",0"));

    // The engine's own records, which a tool may print directly, are masked as well.
    ObjCalls::OpenURL(("https://x.test/" + upper).c_str());
    // These are the stored records before any JSON is made, so masking must happen when a call is
    // recorded, not when it is formatted.
    const std::vector<JniCallRecord> records = JniHelper::takeCallRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(leaks(records[0].args[0].text));
    EXPECT_EQ(records[0].args[0].text, "https://x.test/****");
}

// With ten calls more than the limit, scores 0 to 9 are dropped. The oldest line left has score 10
// and the newest has total - 1.
TEST_F(ObjCallsDesktop, LogKeepsTheNewestRecordsWhenNobodyReadsIt) {
    const int extra = 10;
    const int total = static_cast<int>(JniHelper::kMaxCallRecords) + extra;
    for (int k = 0; k < total; ++k) ObjCalls::ReportScore(k, "b");
    const std::vector<std::string> log = ObjCalls::takeCallLog();
    ASSERT_EQ(log.size(), JniHelper::kMaxCallRecords);
    EXPECT_EQ(log.front(), call("onReportScore", "(ILjava/lang/String;I)V",
                                std::to_string(extra) + ",\"b\",0"));
    EXPECT_EQ(log.back(), call("onReportScore", "(ILjava/lang/String;I)V",
                               std::to_string(total - 1) + ",\"b\",0"));
    // The first take must leave nothing behind.
    EXPECT_TRUE(ObjCalls::takeCallLog().empty());
}

// A stand-in xdg-open on PATH that writes its argument count and arguments to a file.
class DesktopBrowser : public ObjCallsDesktop {
protected:
    // The base set-up has to run first: it turns the browser off, and the last line here turns it
    // on again.
    void SetUp() override {
        ObjCallsDesktop::SetUp();
        // The process id keeps test processes running side by side out of each other's directory;
        // the removal clears what an earlier process with the same id left.
        dir_ = std::filesystem::temp_directory_path() /
               ("tavomi-browser-" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        const std::filesystem::path opener = dir_ / "xdg-open";
        // The script writes the argument count and then one argument per line. It writes to a
        // temporary name and renames it, so once the final file exists it is complete. The unnamed
        // stream closes at the end of this statement, before the script can be run.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$OPENER_OUT.tmp\"\n"
                                 "mv \"$OPENER_OUT.tmp\" \"$OPENER_OUT\"\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
        setenv("OPENER_OUT", (dir_ / "opened").c_str(), 1);
        unsetenv("TAVOMI_NO_BROWSER");
    }
    void TearDown() override {
        setenv("PATH", oldPath_.c_str(), 1);
        std::filesystem::remove_all(dir_);
        ObjCallsDesktop::TearDown();
    }
    // What the opener received, once it has run (empty if it never does).
    std::string waitForOpener() {
        const std::filesystem::path out = dir_ / "opened";
        // Waits up to about ten seconds, since the opener runs as a separate process. If the file
        // never appears, the read below yields empty text.
        for (int k = 0; k < 1000 && !std::filesystem::exists(out); ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return text.str();
    }

    std::filesystem::path dir_;
    std::string oldPath_;
};

TEST_F(DesktopBrowser, AddressGoesToTheOpenerAsOneArgumentWithoutAShell) {
    // Through a shell, either piece would create a file.
    const std::string url = "https://example.test/;touch${IFS}" + (dir_ / "semi").string() +
                            "&$(touch${IFS}" + (dir_ / "sub").string() + ")'\"";
    ObjCalls::OpenURL(url.c_str());
    // The leading 1 is the argument count, which shows that the address was not split.
    EXPECT_EQ(waitForOpener(), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "semi"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "sub"));
    EXPECT_EQ(ObjCalls::takeCallLog().size(), 1u) << "the call is recorded as well";
}

// The opener is collected once it has ended: no zombie stays behind it.
TEST_F(DesktopBrowser, AnEndedOpenerIsReapedAndLeavesNoZombie) {
    ObjCalls::ShowMoreApps();
    // Proves that an opener was really started; without it, a count of zero children below would
    // mean nothing.
    ASSERT_FALSE(waitForOpener().empty());
    // Children of ours in the process table, ended (zombies) or not.
    auto children = [] {
        int count = 0;
        // Entries that are not processes have no readable stat file and are skipped.
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
            // The program name stands in brackets and may itself hold spaces or brackets, so
            // parsing starts after the last one. From "12 (a) b) S 7 ..." this leaves "S 7 ...",
            // the state and the parent id.
            std::istringstream rest(line.substr(line.rfind(')') + 2));
            char state = 0;
            pid_t parent = 0;
            if (rest >> state >> parent && parent == getpid()) ++count;
        }
        return count;
    };
    // Starting at -1 makes the loop run at least once.
    int left = -1;
    for (int k = 0; k < 500 && left != 0; ++k) {
        // Repeated each round because the opener may still be running after its file appears. An
        // ended child stays in /proc until its parent collects it, so the count reaches zero only
        // after that. The loop gives up after about five seconds.
        ObjCalls::reapBrowserOpeners();
        left = children();
        if (left != 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(left, 0);
}

TEST_F(DesktopBrowser, ShowMoreAppsOpensTheStorePage) {
    ObjCalls::ShowMoreApps();
    EXPECT_EQ(waitForOpener(), "1\n" + std::string(bridge_settings::kStoreDeveloperPage) +
                                   bridge_settings::kStoreDeveloperId + "\n");
}

// Refused are other schemes, text that the opener would read as an option, an address with nothing
// after the scheme, blanks or line breaks, and empty or null text.
TEST_F(DesktopBrowser, OnlyWebAddressesAreHandedOver) {
    for (const char* refused : {"file:///etc/passwd", "--help", "-h", "http://", "https://a b",
                                "https://a\nb", "javascript:alert(1)", "", "ftp://x.test/"}) {
        EXPECT_FALSE(ObjCalls::OpenURLOnDesktop(refused)) << refused;
    }
    EXPECT_FALSE(ObjCalls::OpenURLOnDesktop(nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "opened"));
    // The scheme is matched in any letter case, and the address is passed on with its letters
    // unchanged.
    EXPECT_TRUE(ObjCalls::OpenURLOnDesktop("HTTPS://Example.test/Page"));
    EXPECT_EQ(waitForOpener(), "1\nHTTPS://Example.test/Page\n");
}

// The setting is read at each call, so changing it takes effect at once. A value of 0 counts as
// not set.
TEST_F(DesktopBrowser, NoBrowserSettingKeepsTheOpenerClosed) {
    setenv("TAVOMI_NO_BROWSER", "1", 1);
    EXPECT_FALSE(ObjCalls::OpenURLOnDesktop("https://example.test/"));
    ObjCalls::OpenURL("https://example.test/");
    EXPECT_EQ(ObjCalls::takeCallLog().size(), 1u) << "the call is recorded either way";
    setenv("TAVOMI_NO_BROWSER", "0", 1);
    EXPECT_TRUE(ObjCalls::OpenURLOnDesktop("https://example.test/"));
    EXPECT_EQ(waitForOpener(), "1\nhttps://example.test/\n");
}

}  // namespace
