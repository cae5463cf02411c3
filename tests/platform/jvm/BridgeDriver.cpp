// Native side of com.Pellaro.Tavomi.BridgeDriver: lets the JVM test call the bridge functions
// the game calls, move the bridge's clock, read its call log, and see the start hook's work.
#include <jni.h>

#include <memory>
#include <string>
#include <thread>

#include "android/AndroidMain.h"
#include "engine/core/Application.h"
#include "platform/JniHelper.h"
#include "platform/ObjCalls.h"

namespace {

// Each entry is written with a leading space, so entries can be appended without a check; appLife
// cuts the first space off.
std::string g_appLife;  // " create#1 destroy#1 create#2 ..."
// Raised before use, so the first app is number 1. It is never reset, which keeps a second app
// apart from the first in the life text.
int g_appsMade = 0;

struct TestApp : engine::Application {
    explicit TestApp(int number) : number(number) { g_appLife += " create#" + std::to_string(number); }
    ~TestApp() override { g_appLife += " destroy#" + std::to_string(number); }
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    int number;
};

// Plain storage without a lock; setNow writes it and testClock hands it to the bridge.
int64_t g_now = 0;
int64_t testClock() { return g_now; }

// Takes the text as a byte array because that carries UTF-8 unchanged, while JNI string functions
// use modified UTF-8. The region call copies into the already sized string, so there is nothing to
// release. An empty array gives empty text; a null one must not be passed.
std::string bytesToString(JNIEnv* env, jbyteArray bytes) {
    std::string text(static_cast<size_t>(env->GetArrayLength(bytes)), '\0');
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()),
                            reinterpret_cast<jbyte*>(text.data()));
    return text;
}

// ASCII test ids only, so the JVM's modified UTF-8 is plain UTF-8 here.
std::string javaString(JNIEnv* env, jstring text) {
    // A null result means the JVM could not supply the characters, and the id then becomes empty
    // text. The copy is made before the release, since the pointer is dead afterwards.
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string copy = chars ? chars : "";
    if (chars) env->ReleaseStringUTFChars(text, chars);
    return copy;
}

}  // namespace

// The caller owns the app, so its destroy entry appears when that owner drops it.
std::unique_ptr<engine::Application> CreateGameApp() { return std::make_unique<TestApp>(++g_appsMade); }

// The JVM finds these functions by their exported names, so package, class and method must match
// the Java declarations exactly. The jclass parameter means they are static natives.
#define DRIVER(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_Pellaro_Tavomi_BridgeDriver_##name

DRIVER(void, authenticateLocalUser)(JNIEnv*, jclass) { ObjCalls::AuthenticateLocalUser(); }
DRIVER(void, adsBannerInit)(JNIEnv*, jclass, jint a, jint b, jboolean flag) {
    ObjCalls::AdsBannerInit(a, b, flag == JNI_TRUE);
}
DRIVER(void, adsInit)(JNIEnv*, jclass) { ObjCalls::ADS_Init(); }
DRIVER(void, sleepEnabled)(JNIEnv*, jclass, jboolean on) { ObjCalls::SleepEnabled(on == JNI_TRUE); }
DRIVER(void, openUrl)(JNIEnv* env, jclass, jbyteArray utf8) {
    // The temporary string lives until the end of the full statement, so the pointer stays valid
    // during the call.
    ObjCalls::OpenURL(bytesToString(env, utf8).c_str());
}
DRIVER(void, showMoreApps)(JNIEnv*, jclass) { ObjCalls::ShowMoreApps(); }
DRIVER(void, adsBannerShutdown)(JNIEnv*, jclass) { ObjCalls::AdsBannerShutdown(); }
DRIVER(void, adsBannerVisibled)(JNIEnv*, jclass, jboolean on) {
    ObjCalls::AdsBannerVisibled(on == JNI_TRUE);
}
DRIVER(void, showInterstitial)(JNIEnv*, jclass, jint seconds) { ObjCalls::ADS_ShowInterstitial(seconds); }
DRIVER(jboolean, hasInterstitialCached)(JNIEnv*, jclass) {
    return ObjCalls::ADS_HasInterstitialCached() ? JNI_TRUE : JNI_FALSE;
}
DRIVER(jboolean, isGameCenterAvailable)(JNIEnv*, jclass) {
    return ObjCalls::IsGameCenterAvailable() ? JNI_TRUE : JNI_FALSE;
}
DRIVER(void, closeGameCenter)(JNIEnv*, jclass) { ObjCalls::CloseGameCenter(); }
DRIVER(void, showAchievement)(JNIEnv*, jclass) { ObjCalls::ShowAchievement(); }
DRIVER(void, showLeaderboard)(JNIEnv*, jclass) { ObjCalls::ShowLeaderboard(); }
DRIVER(void, reportScore)(JNIEnv* env, jclass, jint score, jstring board) {
    ObjCalls::ReportScore(score, javaString(env, board).c_str());
}
DRIVER(void, reportAchievement)(JNIEnv* env, jclass, jint value, jstring id) {
    ObjCalls::ReportAchievement(value, javaString(env, id).c_str());
}

// The time is stored before the clock is installed, so the bridge cannot read an older value
// through testClock.
DRIVER(void, setNow)(JNIEnv*, jclass, jlong seconds) {
    g_now = seconds;
    ObjCalls::setClock(testClock);
}
DRIVER(jlong, lastInterstitialTime)(JNIEnv*, jclass) { return ObjCalls::lastInterstitialTime; }

DRIVER(jobjectArray, takeCallLog)(JNIEnv* env, jclass) {
    // Taking the log empties it, so lines are gone even if building the array fails below.
    const std::vector<std::string> lines = ObjCalls::takeCallLog();
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass, nullptr);
    // The array keeps its own hold on the element class, so this local reference can go before the
    // null check.
    env->DeleteLocalRef(stringClass);
    if (!array) return nullptr;
    for (size_t k = 0; k < lines.size(); ++k) {
        jstring line = JniHelper::newStringUTF8(env, lines[k]);
        if (!line) return nullptr;
        env->SetObjectArrayElement(array, static_cast<jsize>(k), line);
        // Without this, each line would hold a local reference until the method returns, and a
        // long log could fill the table.
        env->DeleteLocalRef(line);
    }
    return array;
}

DRIVER(jstring, appLife)(JNIEnv* env, jclass) {
    // The empty case needs its own branch because substr(1) on empty text throws. Otherwise "
    // create#1 destroy#1" becomes "create#1 destroy#1".
    return JniHelper::newStringUTF8(env, g_appLife.empty() ? "" : g_appLife.substr(1));
}
DRIVER(void, rerunStartHook)(JNIEnv* env, jclass) { AndroidAppInit(env); }

// A thread the JVM has never seen: the bridge attaches it for the call and detaches it at its end.
DRIVER(void, showAchievementFromNativeThread)(JNIEnv*, jclass) {
    // The join keeps the Java caller waiting until the call is over; destroying a thread that is
    // still joinable would end the process.
    std::thread([] { ObjCalls::ShowAchievement(); }).join();
}

// Arguments that do not fit the signature must never reach the JVM.
DRIVER(jboolean, callWithMismatchedArguments)(JNIEnv*, jclass) {
    // The count fits but the type does not: 42 is an integer, while (Z) asks for a boolean. The
    // result tells the JVM test whether the call went through.
    const bool called = JniHelper::callStaticVoidMethod(
        "com/Pellaro/Tavomi/MainActivity", "onSleepEnabled", "(Z)V", {42});
    return called ? JNI_TRUE : JNI_FALSE;
}
