// ObjCalls: everything the game asks of the app's Java shell (ads, the game service, the store
// page, keeping the screen awake). Each call goes to one static method of the activity; when
// the method cannot be found (always so on the desktop, which has no Java VM) the call is
// skipped without a word to the caller. Every attempted call is kept for takeCallLog().
//
// The activity calls back into the native methods defined in ObjCalls.cpp for the ad
// configuration; those are exported under their JNI names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ObjCalls {

void onCreate();  // game service, banner (8, 0, false) and ad start-up; starts interstitial spacing
void AuthenticateLocalUser();
void AdsBannerInit(int unused, int position, bool flag);  // the shell gets 8, position, flag
void ADS_Init();  // starts interstitial spacing
void SleepEnabled(bool enabled);
void OpenURL(const char* url);
void ShowMoreApps();  // the maker's page in the store
void AdsBannerShutdown();
void AdsBannerVisibled(bool visible);
// Shows a cached interstitial unless one was shown (or ads started) less than `seconds` ago.
void ADS_ShowInterstitial(int seconds);
bool ADS_HasInterstitialCached();
bool IsGameCenterAvailable();  // always true
void CloseGameCenter();
void ShowAchievement();
void ShowLeaderboard();
void ReportScore(int score, const char* boardId);
void ReportAchievement(int value, const char* achievementId);

// Wall-clock seconds of the last interstitial shown or of the last ad start-up; 0 at load.
extern int64_t lastInterstitialTime;

// The time source in whole seconds (default: the wall clock); null restores the wall clock.
using Clock = int64_t (*)();
void setClock(Clock clock);

// The calls asked of the shell since the last take, one JSON object per call, oldest first:
// {"method":"onAdmobVisibled","sig":"(Z)V","args":[true]}. The Chartboost signature is masked.
std::vector<std::string> takeCallLog();

// Back to the state at load: no interstitial time, the wall clock, an empty call log. The game
// context does this when it starts and when it ends.
void resetBridge();

// Desktop stand-in for the shell's browser: hands an http(s) address to xdg-open as a single
// argument (no shell). False when the address is not http(s), when TAVOMI_NO_BROWSER is set
// (to anything but "" or "0"), or when xdg-open cannot be started. In a browser page the address
// opens in a new tab instead (false when the browser blocks it). Always false on Android.
bool OpenURLOnDesktop(const char* url);
// Collects the browser openers that have ended, so none stays behind as a zombie; the shell
// calls it every frame.
void reapBrowserOpeners();
// Where there is no phone's leaderboard, the shell's own board shows the stored high scores.
void setLocalLeaderboard(std::function<void()> show);

}  // namespace ObjCalls
