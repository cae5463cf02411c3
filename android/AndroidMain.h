// The native library's start on Android: JNI_OnLoad keeps the Java VM for JniHelper, then runs
// the start hook, which makes the one application object the engine drives.
#pragma once

#include <jni.h>

// Writes the start-up line, destroys the application object held from an earlier start, if any,
// and stores a new one from CreateGameApp() (engine/core/Application.h).
void AndroidAppInit(JNIEnv* env);
