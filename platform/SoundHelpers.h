// Sound helpers: the music-switch rule every scene applies when it becomes active, and a small
// volume-aware layer over the audio engine (complete, though the game has no volume setting).
#pragma once

#include <string>

// Path of the music track a scene last started; "" before the first.
extern std::string last_bgm;

// The scene rule: when `track` is not what is already playing, stop the old music (keeping its
// data) and loop `track`; otherwise the music plays on across the scene change.
void SwitchBgm(const char* track);
// One effect, once, at pitch 1, pan 0, gain 1 (the engine's effect volume applies).
unsigned PlaySfx(const char* path);

float GetSfxVol();
float GetMusVol();
void SetSfxVol(float volume);
void SetMusVol(float volume);
// Every path handed to the audio engine by the functions below gets `path` + "/" in front.
void SetMediaPath(const char* path);
void PreloadEffect(const std::string& path);
void UnloadEffect(const std::string& path);
// The engine's effect id, or unsigned(-1) when the effect volume is too low to play.
unsigned PlayEffect(const std::string& path, bool loop);
void StopEffect(unsigned effectId);
void PreloadMusic(const std::string& path);
void PlayMusic(const std::string& path, bool loop);
void ResumeMusic();
void StopMusic();
