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

// The engine's services and the application they serve, for the life of the process: the
// application is made after the services and would end before them. Never ended at exit: the
// phone ends an app by ending its process.
struct Glue {
    engine::EngineContext engine;
    std::unique_ptr<engine::Application> app;
};

Glue& glue() {
    static Glue* made = new Glue();
    return *made;
}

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
    glue().app.reset();
    glue().app = CreateGameApp();
}

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JniHelper::setJavaVM(vm);
    JNIEnv* env = JniHelper::getEnv();
    if (!env) return JNI_ERR;
    glue();   // the services first, then the application
    AndroidAppInit(env);
    return JNI_VERSION_1_6;
}
