package com.Pellaro.Tavomi;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;
import java.util.List;

/** The bridge functions the game calls, and the test's handles on the native side. */
final class BridgeDriver {
    static {
        System.loadLibrary("tavomi_jni");
    }

    private BridgeDriver() {}

    static native void authenticateLocalUser();
    static native void adsBannerInit(int unused, int position, boolean flag);
    static native void adsInit();
    static native void sleepEnabled(boolean on);
    /** The address as UTF-8 bytes, so a test can also hand over bytes that are not UTF-8. */
    static native void openUrl(byte[] utf8);
    static native void showMoreApps();
    static native void adsBannerShutdown();
    static native void adsBannerVisibled(boolean visible);
    static native void showInterstitial(int seconds);
    static native boolean hasInterstitialCached();
    static native boolean isGameCenterAvailable();
    static native void closeGameCenter();
    static native void showAchievement();
    static native void showLeaderboard();
    static native void reportScore(int score, String boardId);
    static native void reportAchievement(int value, String achievementId);

    /** Sets the bridge's clock (whole seconds) and keeps it there until the next call. */
    static native void setNow(long seconds);
    static native long lastInterstitialTime();
    static native String[] takeCallLog();
    static native String appLife();
    static native void rerunStartHook();
    static native void showAchievementFromNativeThread();
    static native boolean callWithMismatchedArguments();

    static void openUrl(String url) {
        openUrl(url.getBytes(StandardCharsets.UTF_8));
    }

    static List<String> takeLog() {
        return Arrays.asList(takeCallLog());
    }

    /** One line of the bridge's call log. */
    static String json(String method, String sig, String args) {
        return "{\"method\":\"" + method + "\",\"sig\":\"" + sig + "\",\"args\":[" + args + "]}";
    }
}
