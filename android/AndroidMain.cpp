#include "android/AndroidMain.h"
#include "engine/core/Application.h"
#include "engine/core/EngineContext.h"

#include "platform/JniHelper.h"

#ifdef __ANDROID__
#include <android/log.h>
#else
#include "engine/base/Log.h"
#endif

namespace {

// Lives as long as the process: never destroyed at exit, where the engine it drives may
// already be gone.
std::unique_ptr<engine::Application>& gameApp() {
    static auto* app = new std::unique_ptr<engine::Application>();
    return *app;
}

// The engine's services for the life of the process, made before the first application object;
// like it, never ended at exit: the phone ends an app by ending its process.
void makeEngineServices() { new engine::EngineContext(); }

void writeStartLine() {
#ifdef __ANDROID__
    __android_log_write(ANDROID_LOG_DEBUG, "main", "AndroidAppInit");
#else
    // A debug line, as on the phone, where it goes to the system log and not to a terminal.
    engine::logDebug("D/main: AndroidAppInit");
#endif
}

}  // namespace

void AndroidAppInit(JNIEnv*) {
    writeStartLine();
    // The old object goes first: the engine keeps one shared application at a time.
    gameApp().reset();
    gameApp() = CreateGameApp();
}

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JniHelper::setJavaVM(vm);
    JNIEnv* env = JniHelper::getEnv();
    if (!env) return JNI_ERR;
    makeEngineServices();
    AndroidAppInit(env);
    return JNI_VERSION_1_6;
}
