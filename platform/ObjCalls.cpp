/*
 * Turns the game's requests into static Java calls on the activity and answers the activity's own
 * native calls for ad settings. Void requests pass through call() to JniHelper, which records them
 * before trying them; web addresses go on to OpenURLOnDesktop when there is no Java VM. Ad
 * start-up, the app id getter and a shown interstitial stamp lastInterstitialTime from a
 * replaceable clock, and ADS_ShowInterstitial measures its spacing from that stamp. On the desktop
 * an opened address leaves a child process behind, which reapBrowserOpeners collects later.
 */
#include "platform/ObjCalls.h"

#include <jni.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>

#include "platform/JniHelper.h"
#include "settings/BridgeSettings.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#elif !defined(__ANDROID__)
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace ObjCalls {

int64_t lastInterstitialTime = 0;

namespace {

// Slash form, as JNI class lookup needs it. It must name the same class as the exported
// Java_com_Pellaro_Tavomi_MainActivity_ functions below.
constexpr const char* kActivity = "com/Pellaro/Tavomi/MainActivity";
constexpr const char* kStringArg = "(Ljava/lang/String;)V";
// Takes int, String, int and returns void; the argument lists of ReportScore and ReportAchievement
// must keep this order, or the call is skipped.
constexpr const char* kScoreSig = "(ILjava/lang/String;I)V";

int64_t wallClock() { return static_cast<int64_t>(std::time(nullptr)); }
Clock g_clock = wallClock;
int64_t now() { return g_clock(); }

void call(const char* method, const char* signature, const std::vector<JniArg>& args = {}) {
    JniHelper::callStaticVoidMethod(kActivity, method, signature, args);
}

void openAddress(const std::string& url) {
    call("onCallOpenUrl", kStringArg, {url});
    if (!JniHelper::getJavaVM()) OpenURLOnDesktop(url.c_str());
}

// now >= since + seconds, also where the sum would leave the 64-bit range.
bool spacingPassed(int64_t now, int64_t since, int seconds) {
    int64_t due = 0;
    // Overflow with positive seconds puts the due time beyond any clock value, so the wait is not
    // over; with negative seconds it lies before every value, so it is. Without overflow, since
    // 1000 and seconds 30 give due 1030: 1029 is too early, 1030 passes.
    if (__builtin_add_overflow(since, static_cast<int64_t>(seconds), &due)) return seconds < 0;
    return now >= due;
}

// `text` is `scheme` (lower case, compared in any letter case) followed by something.
bool hasScheme(const std::string& text, const char* scheme) {
    size_t k = 0;
    for (; scheme[k]; ++k) {
        if (k >= text.size() || std::tolower(static_cast<unsigned char>(text[k])) != scheme[k]) {
            return false;
        }
    }
    return text.size() > k;
}

// Registered while the library loads, before the first call can be recorded.
const bool g_signatureMasked =
    (JniHelper::addMaskedText(bridge_settings::kChartboostAppSignature), true);

#if defined(__EMSCRIPTEN__)
// The page's own browser: a new tab, cut off from the game's page.
EM_JS(int, openInNewTab, (const char* url), {
    var tab = window.open(UTF8ToString(url), '_blank');
    if (tab) tab.opener = null;
    return tab ? 1 : 0;
});
#elif !defined(__ANDROID__)
// Children started by OpenURLOnDesktop and not yet waited for.
std::vector<pid_t> g_browserOpeners;
#endif

}  // namespace

void reapBrowserOpeners() {
#if !defined(__EMSCRIPTEN__) && !defined(__ANDROID__)
    // With WNOHANG, waitpid returns 0 at once for a child still running, so the frame never blocks
    // and the entry stays. The pid (ended) or -1 (nothing to wait for) drops it.
    g_browserOpeners.erase(
        std::remove_if(g_browserOpeners.begin(), g_browserOpeners.end(),
                       [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; }),
        g_browserOpeners.end());
#endif
}

void setClock(Clock clock) { g_clock = clock ? clock : wallClock; }

// The local leaderboard callback and the list of browser openers are left as they are.
void resetBridge() {
    lastInterstitialTime = 0;
    g_clock = wallClock;
    JniHelper::takeCallRecords();
}

void onCreate() {
    call("onGameCenterInit", "()V");
    call("onAdmobInit", "(IIZ)V", {8, 0, false});
    call("onADS_Init", "()V");
    // Stamped after the start-up calls, so the spacing counts from their end.
    lastInterstitialTime = now();
}

void AuthenticateLocalUser() { call("onGameCenterInit", "()V"); }

void AdsBannerInit(int, int position, bool flag) { call("onAdmobInit", "(IIZ)V", {8, position, flag}); }

void ADS_Init() {
    call("onADS_Init", "()V");
    lastInterstitialTime = now();
}

void SleepEnabled(bool enabled) { call("onSleepEnabled", "(Z)V", {enabled}); }

void OpenURL(const char* url) { openAddress(url ? url : ""); }

void ShowMoreApps() {
    openAddress(std::string(bridge_settings::kStoreDeveloperPage) + bridge_settings::kStoreDeveloperId);
}

void AdsBannerShutdown() { call("onAdmobShutdown", "()V"); }

void AdsBannerVisibled(bool visible) { call("onAdmobVisibled", "(Z)V", {visible}); }

void ADS_ShowInterstitial(int seconds) {
    // Checked before Java is asked, so a request that comes too early leaves no call record.
    if (!spacingPassed(now(), lastInterstitialTime, seconds)) return;
    // Anything but exactly 1 leaves the time alone, so the next request asks again at once.
    if (JniHelper::callStaticIntMethod(kActivity, "onCB_HasCache", "()I") != 1) return;
    call("onCB_Show", "()V");
    lastInterstitialTime = now();  // after the show, which may take a while
}

bool ADS_HasInterstitialCached() {
    // A skipped call yields an empty optional, which never equals 1, so a missing method reads as
    // no cached ad.
    return JniHelper::callStaticIntMethod(kActivity, "onCB_HasCache", "()I") == 1;
}

bool IsGameCenterAvailable() { return true; }

void CloseGameCenter() { call("onCloseGameCenter", "()V"); }

void ShowAchievement() { call("onShowAchievement", "()V"); }

namespace {
std::function<void()> g_localLeaderboard;
}

void setLocalLeaderboard(std::function<void()> show) { g_localLeaderboard = std::move(show); }

void ShowLeaderboard() {
    call("onShowLeaderboards", "()V");
    // Runs whether or not the Java method was found; an empty function turns it off.
    if (g_localLeaderboard) g_localLeaderboard();
}

void ReportScore(int score, const char* boardId) {
    call("onReportScore", kScoreSig, {score, boardId, 0});
}

void ReportAchievement(int value, const char* achievementId) {
    call("onReportAchievement", kScoreSig, {value, achievementId, 1});
}

std::vector<std::string> takeCallLog() {
    std::vector<std::string> lines;
    // Taking the records empties the store, so a second call right after returns an empty list.
    for (const JniCallRecord& record : JniHelper::takeCallRecords()) {
        lines.push_back(record.toJson());
    }
    return lines;
}

bool OpenURLOnDesktop(const char* url) {
#ifdef __ANDROID__
    (void)url;
    return false;
#else
    if (!url) return false;
    std::string address = url;
    // Only web addresses: never a local file, and never something xdg-open reads as an option.
    if (!hasScheme(address, "http://") && !hasScheme(address, "https://")) return false;
    // Unsigned, so UTF-8 bytes from 0x80 up do not turn negative and get refused along with spaces
    // and control characters.
    for (unsigned char c : address) {
        if (c <= 0x20 || c == 0x7F) return false;
    }
    const char* noBrowser = std::getenv("TAVOMI_NO_BROWSER");
    if (noBrowser && *noBrowser && std::string(noBrowser) != "0") return false;

#ifdef __EMSCRIPTEN__
    return openInNewTab(address.c_str()) != 0;
#else
    // Collects ended openers before adding another, so the list shrinks even if nobody else calls
    // this.
    reapBrowserOpeners();
    char program[] = "xdg-open";
    // argv needs writable, null-terminated strings, hence the local array and address.data(); both
    // outlive the spawn call.
    char* argv[] = {program, address.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    g_browserOpeners.push_back(pid);
    // True means only that xdg-open was started; its exit status is never looked at.
    return true;
#endif
#endif
}

}  // namespace ObjCalls

// Native methods of the activity: it starts the bridge and reads the ad configuration here.
extern "C" {

// The VM finds these functions by name, built from package, class and method, so renaming one
// breaks its link to the Java declaration.
JNIEXPORT void JNICALL Java_com_Pellaro_Tavomi_MainActivity_onCreate(JNIEnv*, jobject) {
    ObjCalls::onCreate();
}

JNIEXPORT jstring JNICALL Java_com_Pellaro_Tavomi_MainActivity_GetChartBoostAppID(JNIEnv* env,
                                                                                 jobject) {
    // The ad network starts when it asks for its id; the first interstitial waits from here.
    ObjCalls::lastInterstitialTime = ObjCalls::now();
    return JniHelper::newStringUTF8(env, bridge_settings::kChartboostAppId);
}

JNIEXPORT jstring JNICALL Java_com_Pellaro_Tavomi_MainActivity_GetChartBoostSign(JNIEnv* env,
                                                                                jobject) {
    // Masking applies only to recorded call arguments, so Java receives the real signature here.
    return JniHelper::newStringUTF8(env, bridge_settings::kChartboostAppSignature);
}

JNIEXPORT jstring JNICALL Java_com_Pellaro_Tavomi_MainActivity_GetUnityAdsID(JNIEnv* env, jobject) {
    return JniHelper::newStringUTF8(env, "");
}

JNIEXPORT jstring JNICALL Java_com_Pellaro_Tavomi_MainActivity_GetAdmobAppID(JNIEnv* env, jobject) {
    return JniHelper::newStringUTF8(env, bridge_settings::kAdmobAppId);
}

JNIEXPORT jstring JNICALL Java_com_Pellaro_Tavomi_MainActivity_GetAdmobFS(JNIEnv* env, jobject) {
    return JniHelper::newStringUTF8(env, bridge_settings::kAdmobFullScreenId);
}

JNIEXPORT jstring JNICALL Java_com_Pellaro_Tavomi_MainActivity_GetAdmobReward(JNIEnv* env, jobject) {
    return JniHelper::newStringUTF8(env, "");
}

JNIEXPORT jstring JNICALL Java_com_Pellaro_Tavomi_MainActivity_GetAdmobID(JNIEnv* env, jobject) {
    return JniHelper::newStringUTF8(env, bridge_settings::kAdmobBannerId);
}

JNIEXPORT jint JNICALL Java_com_Pellaro_Tavomi_MainActivity_GetRewardVideoEnabled(JNIEnv*, jobject) {
    return 0;
}

JNIEXPORT jint JNICALL Java_com_Pellaro_Tavomi_MainActivity_GetInterstitialEnabled(JNIEnv*,
                                                                                  jobject) {
    return 1;
}

}  // extern "C"
