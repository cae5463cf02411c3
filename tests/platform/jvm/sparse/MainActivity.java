package com.Pellaro.Tavomi;

import java.util.ArrayList;
import java.util.List;

/**
 * An activity that has only some of the methods the bridge calls, and two of them with another
 * signature than the bridge's.
 */
public class MainActivity {
    static {
        System.loadLibrary("tavomi_jni");
    }

    private static final List<String> calls = new ArrayList<>();
    static int hasCacheAnswer = 1;

    static List<String> takeCalls() {
        List<String> taken = new ArrayList<>(calls);
        calls.clear();
        return taken;
    }

    public static void onAdmobInit(int a, int b, boolean c) { calls.add("onAdmobInit " + a + " " + b + " " + c); }

    public static int onCB_HasCache() {
        calls.add("onCB_HasCache");
        return hasCacheAnswer;
    }

    /** No third argument: not the method the bridge looks for. */
    public static void onReportScore(int score, String boardId) { calls.add("onReportScore " + score + " " + boardId); }

    /** Returns a value: not the method the bridge looks for. */
    public static boolean onShowLeaderboards() {
        calls.add("onShowLeaderboards");
        return true;
    }

    public native void onCreate();
}
