package com.Pellaro.Tavomi;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/** Stands in for the app's activity: records every static call the game makes into it. */
public class MainActivity {
    static {
        System.loadLibrary("tavomi_jni");
    }

    private static final List<String> calls = Collections.synchronizedList(new ArrayList<>());
    /** What onCB_HasCache answers. */
    static volatile int hasCacheAnswer = 1;
    /** Runs inside onCB_Show, so a test can let time pass while an ad is up. */
    static volatile Runnable duringShow;
    static volatile boolean throwFromSleepEnabled;

    static List<String> takeCalls() {
        synchronized (calls) {
            List<String> taken = new ArrayList<>(calls);
            calls.clear();
            return taken;
        }
    }

    private static void record(Object... parts) {
        StringBuilder line = new StringBuilder();
        for (Object part : parts) {
            if (line.length() > 0) line.append(' ');
            line.append(part);
        }
        calls.add(line.toString());
    }

    public static void onGameCenterInit() { record("onGameCenterInit"); }
    public static void onAdmobInit(int a, int b, boolean c) { record("onAdmobInit", a, b, c); }
    public static void onADS_Init() { record("onADS_Init"); }

    public static void onSleepEnabled(boolean on) {
        record("onSleepEnabled", on);
        if (throwFromSleepEnabled) throw new IllegalStateException("the shell failed");
    }

    public static void onCallOpenUrl(String url) { record("onCallOpenUrl", url); }
    public static void onAdmobShutdown() { record("onAdmobShutdown"); }
    public static void onAdmobVisibled(boolean visible) { record("onAdmobVisibled", visible); }

    public static int onCB_HasCache() {
        record("onCB_HasCache");
        return hasCacheAnswer;
    }

    public static void onCB_Show() {
        record("onCB_Show");
        Runnable action = duringShow;
        if (action != null) action.run();
    }

    public static void onCloseGameCenter() { record("onCloseGameCenter"); }
    public static void onShowAchievement() { record("onShowAchievement"); }
    public static void onShowLeaderboards() { record("onShowLeaderboards"); }

    public static void onReportScore(int score, String boardId, int third) {
        record("onReportScore", score, boardId, third);
    }

    public static void onReportAchievement(int value, String achievementId, int third) {
        record("onReportAchievement", value, achievementId, third);
    }

    public native void onCreate();
    public native String GetChartBoostAppID();
    public native String GetChartBoostSign();
    public native String GetUnityAdsID();
    public native String GetAdmobAppID();
    public native String GetAdmobFS();
    public native String GetAdmobReward();
    public native String GetAdmobID();
    public native int GetRewardVideoEnabled();
    public native int GetInterstitialEnabled();
}
