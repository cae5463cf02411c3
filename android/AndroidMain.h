// The native library's start on Android: JNI_OnLoad keeps the Java VM for JniHelper, then runs
// the start hook, which makes the one application object the engine drives.
#pragma once

#include <jni.h>

#include <memory>

// Made by the game (app/ defines it): a new application object. The start hook owns it for the
// life of the process; shared_ptr<void> deletes it as its real type, so this glue needs no
// game header.
std::shared_ptr<void> CreateGameApp();

// Writes the start-up line, destroys the application object held from an earlier start, if any,
// and stores a new one from CreateGameApp().
void AndroidAppInit(JNIEnv* env);
