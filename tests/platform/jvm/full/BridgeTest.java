package com.Pellaro.Tavomi;

import static com.Pellaro.Tavomi.BridgeDriver.json;

import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/** The bridge against an activity that has every method it calls. */
public final class BridgeTest {
    private static final String URL_SIG = "(Ljava/lang/String;)V";
    private static final String SCORE_SIG = "(ILjava/lang/String;I)V";

    private BridgeTest() {}

    public static void main(String[] args) {
        MainActivity activity = new MainActivity();  // loads the library
        startHook();
        firstInterstitialComesAtOnce();
        everyCall(activity);
        entryPoints(activity);
        interstitialSpacing(activity);
        signatureStaysSecret(activity);
        failuresStayHarmless();
        Check.finish("BridgeTest (full activity)");
    }

    private static void startHook() {
        Check.equal("the start hook made the application at load", "create#1", BridgeDriver.appLife());
        BridgeDriver.rerunStartHook();
        Check.equal("a second start destroys the first application before making the next",
                    "create#1 destroy#1 create#2", BridgeDriver.appLife());
    }

    private static void firstInterstitialComesAtOnce() {
        Check.equal("lastInterstitialTime at load", 0L, BridgeDriver.lastInterstitialTime());
        BridgeDriver.setNow(1_700_000_000L);
        BridgeDriver.showInterstitial(120);
        Check.equal("before ad start-up the first request shows at once",
                    List.of("onCB_HasCache", "onCB_Show"), MainActivity.takeCalls());
        Check.equal("the show is stamped", 1_700_000_000L, BridgeDriver.lastInterstitialTime());
        BridgeDriver.takeLog();
    }

    private static final class Row {
        final String name;
        final Runnable action;
        final List<String> javaCalls;
        final List<String> log;

        Row(String name, Runnable action, List<String> javaCalls, List<String> log) {
            this.name = name;
            this.action = action;
            this.javaCalls = javaCalls;
            this.log = log;
        }
    }

    private static void everyCall(MainActivity activity) {
        String page = BridgeSettings.STORE_PAGE;
        byte[] badBytes = {'x', (byte) 0xFF, 'y', (byte) 0xC3};
        Row[] rows = {
            new Row("onCreate entry point", activity::onCreate,
                    List.of("onGameCenterInit", "onAdmobInit 8 0 false", "onADS_Init"),
                    List.of(json("onGameCenterInit", "()V", ""), json("onAdmobInit", "(IIZ)V", "8,0,false"),
                            json("onADS_Init", "()V", ""))),
            new Row("AuthenticateLocalUser", BridgeDriver::authenticateLocalUser,
                    List.of("onGameCenterInit"), List.of(json("onGameCenterInit", "()V", ""))),
            new Row("AdsBannerInit passes 8 for its first argument", () -> BridgeDriver.adsBannerInit(99, 3, true),
                    List.of("onAdmobInit 8 3 true"), List.of(json("onAdmobInit", "(IIZ)V", "8,3,true"))),
            new Row("ADS_Init", BridgeDriver::adsInit,
                    List.of("onADS_Init"), List.of(json("onADS_Init", "()V", ""))),
            new Row("SleepEnabled", () -> BridgeDriver.sleepEnabled(true),
                    List.of("onSleepEnabled true"), List.of(json("onSleepEnabled", "(Z)V", "true"))),
            new Row("OpenURL with text beyond ASCII", () -> BridgeDriver.openUrl("https://example.test/caf\u00e9?\ud83d\ude00"),
                    List.of("onCallOpenUrl https://example.test/caf\u00e9?\ud83d\ude00"),
                    List.of(json("onCallOpenUrl", URL_SIG, "\"https://example.test/caf\u00e9?\ud83d\ude00\""))),
            new Row("OpenURL with bytes that are not UTF-8", () -> BridgeDriver.openUrl(badBytes),
                    List.of("onCallOpenUrl x\ufffdy\ufffd"),
                    List.of(json("onCallOpenUrl", URL_SIG, "\"x\ufffdy\ufffd\""))),
            new Row("ShowMoreApps", BridgeDriver::showMoreApps,
                    List.of("onCallOpenUrl " + page), List.of(json("onCallOpenUrl", URL_SIG, "\"" + page + "\""))),
            new Row("AdsBannerShutdown", BridgeDriver::adsBannerShutdown,
                    List.of("onAdmobShutdown"), List.of(json("onAdmobShutdown", "()V", ""))),
            new Row("AdsBannerVisibled(true)", () -> BridgeDriver.adsBannerVisibled(true),
                    List.of("onAdmobVisibled true"), List.of(json("onAdmobVisibled", "(Z)V", "true"))),
            new Row("AdsBannerVisibled(false)", () -> BridgeDriver.adsBannerVisibled(false),
                    List.of("onAdmobVisibled false"), List.of(json("onAdmobVisibled", "(Z)V", "false"))),
            new Row("CloseGameCenter", BridgeDriver::closeGameCenter,
                    List.of("onCloseGameCenter"), List.of(json("onCloseGameCenter", "()V", ""))),
            new Row("ShowAchievement", BridgeDriver::showAchievement,
                    List.of("onShowAchievement"), List.of(json("onShowAchievement", "()V", ""))),
            new Row("ShowLeaderboard", BridgeDriver::showLeaderboard,
                    List.of("onShowLeaderboards"), List.of(json("onShowLeaderboards", "()V", ""))),
            new Row("ReportScore passes 0 third", () -> BridgeDriver.reportScore(1234, "board.lv1"),
                    List.of("onReportScore 1234 board.lv1 0"),
                    List.of(json("onReportScore", SCORE_SIG, "1234,\"board.lv1\",0"))),
            new Row("ReportAchievement passes 1 third", () -> BridgeDriver.reportAchievement(-7, "ach.first"),
                    List.of("onReportAchievement -7 ach.first 1"),
                    List.of(json("onReportAchievement", SCORE_SIG, "-7,\"ach.first\",1"))),
            new Row("IsGameCenterAvailable asks nothing",
                    () -> Check.isTrue("IsGameCenterAvailable", BridgeDriver.isGameCenterAvailable()),
                    Collections.emptyList(), Collections.emptyList()),
        };
        for (Row row : rows) {
            row.action.run();
            Check.equal(row.name + ": what Java received", row.javaCalls, MainActivity.takeCalls());
            Check.equal(row.name + ": the call log", row.log, BridgeDriver.takeLog());
        }

        int[] answers = {1, 0, 2, -1};
        boolean[] cached = {true, false, false, false};
        for (int k = 0; k < answers.length; ++k) {
            MainActivity.hasCacheAnswer = answers[k];
            Check.equal("ADS_HasInterstitialCached when onCB_HasCache answers " + answers[k], cached[k],
                        BridgeDriver.hasInterstitialCached());
            Check.equal("ADS_HasInterstitialCached asks once", List.of("onCB_HasCache"), MainActivity.takeCalls());
        }
        MainActivity.hasCacheAnswer = 1;
        BridgeDriver.takeLog();
    }

    private static void entryPoints(MainActivity activity) {
        Check.equal("GetChartBoostAppID", BridgeSettings.CHARTBOOST_APP_ID, activity.GetChartBoostAppID());
        Check.isTrue("GetChartBoostSign gives the signature setting",
                     BridgeSettings.CHARTBOOST_APP_SIGNATURE.equals(activity.GetChartBoostSign()));
        Check.equal("GetUnityAdsID", "", activity.GetUnityAdsID());
        Check.equal("GetAdmobAppID", BridgeSettings.ADMOB_APP_ID, activity.GetAdmobAppID());
        Check.equal("GetAdmobFS", BridgeSettings.ADMOB_FULLSCREEN_ID, activity.GetAdmobFS());
        Check.equal("GetAdmobReward", "", activity.GetAdmobReward());
        Check.equal("GetAdmobID", BridgeSettings.ADMOB_BANNER_ID, activity.GetAdmobID());
        Check.equal("GetRewardVideoEnabled", 0, activity.GetRewardVideoEnabled());
        Check.equal("GetInterstitialEnabled", 1, activity.GetInterstitialEnabled());
        Check.equal("the getters call nothing in Java", Collections.emptyList(), MainActivity.takeCalls());
    }

    /** Sets the clock, asks for an interstitial and checks what Java saw and the stamp after. */
    private static void request(String what, long now, int seconds, List<String> expected, long stamp) {
        BridgeDriver.setNow(now);
        BridgeDriver.showInterstitial(seconds);
        Check.equal(what + ": what Java received", expected, MainActivity.takeCalls());
        Check.equal(what + ": lastInterstitialTime", stamp, BridgeDriver.lastInterstitialTime());
    }

    private static void interstitialSpacing(MainActivity activity) {
        List<String> shown = List.of("onCB_HasCache", "onCB_Show");
        List<String> asked = List.of("onCB_HasCache");
        List<String> nothing = Collections.emptyList();

        BridgeDriver.setNow(1000);
        activity.onCreate();
        MainActivity.takeCalls();
        Check.equal("onCreate stamps the time", 1000L, BridgeDriver.lastInterstitialTime());
        request("119 s after start-up", 1119, 120, nothing, 1000);
        request("120 s after start-up", 1120, 120, shown, 1120);
        request("again 80 s later", 1200, 120, nothing, 1120);
        request("again 119 s later", 1239, 120, nothing, 1120);

        for (int answer : new int[] {0, 2}) {
            MainActivity.hasCacheAnswer = answer;
            request("nothing cached (" + answer + ")", 2000, 120, asked, 1120);
            request("nothing cached (" + answer + "), one second later", 2001, 120, asked, 1120);
        }
        MainActivity.hasCacheAnswer = 1;

        request("ADS_ShowInterstitial(0)", 3000, 0, shown, 3000);
        request("ADS_ShowInterstitial(0) at once again", 3000, 0, shown, 3000);

        MainActivity.duringShow = () -> BridgeDriver.setNow(3407);
        request("the stamp is read after the show", 3400, 0, shown, 3407);
        MainActivity.duringShow = null;

        BridgeDriver.setNow(5000);
        activity.GetChartBoostAppID();
        Check.equal("GetChartBoostAppID stamps the time", 5000L, BridgeDriver.lastInterstitialTime());
        request("119 s after GetChartBoostAppID, with an ad cached", 5119, 120, nothing, 5000);
        request("120 s after GetChartBoostAppID", 5120, 120, shown, 5120);

        BridgeDriver.setNow(6000);
        BridgeDriver.adsInit();
        MainActivity.takeCalls();
        Check.equal("ADS_Init stamps the time", 6000L, BridgeDriver.lastInterstitialTime());
        request("100 s after ADS_Init", 6100, 120, nothing, 6000);
        BridgeDriver.takeLog();
    }

    private static void signatureStaysSecret(MainActivity activity) {
        String secret = BridgeSettings.CHARTBOOST_APP_SIGNATURE;
        String url = "https://example.test/?sig=" + secret + "&again=" + secret.toUpperCase();
        BridgeDriver.openUrl(url);
        List<String> received = MainActivity.takeCalls();
        Check.isTrue("Java receives the address unchanged",
                     received.size() == 1 && received.get(0).equals("onCallOpenUrl " + url));
        List<String> log = BridgeDriver.takeLog();
        Check.isTrue("the call log masks the signature",
                     log.equals(List.of(json("onCallOpenUrl", URL_SIG, "\"https://example.test/?sig=****&again=****\""))));
        activity.GetChartBoostSign();
        Check.equal("GetChartBoostSign leaves no trace in the call log", Collections.emptyList(), BridgeDriver.takeLog());
    }

    private static void failuresStayHarmless() {
        MainActivity.throwFromSleepEnabled = true;
        try {
            BridgeDriver.sleepEnabled(false);
            Check.isTrue("an exception from Java stays in Java", true);
        } catch (RuntimeException e) {
            Check.isTrue("an exception from Java stays in Java, but got " + e, false);
        }
        MainActivity.throwFromSleepEnabled = false;
        BridgeDriver.showLeaderboard();
        Check.equal("the bridge works after a Java exception", List.of("onSleepEnabled false", "onShowLeaderboards"),
                    MainActivity.takeCalls());

        BridgeDriver.showAchievementFromNativeThread();
        Check.equal("a call from a thread the JVM did not start", List.of("onShowAchievement"), MainActivity.takeCalls());

        Check.equal("arguments that do not fit the signature are not passed", false,
                    BridgeDriver.callWithMismatchedArguments());
        Check.equal("so Java receives nothing", Collections.emptyList(), MainActivity.takeCalls());
        Check.equal("the call log still shows the attempt",
                    Arrays.asList(json("onSleepEnabled", "(Z)V", "false"), json("onShowLeaderboards", "()V", ""),
                                  json("onShowAchievement", "()V", ""), json("onSleepEnabled", "(Z)V", "42")),
                    BridgeDriver.takeLog());
    }
}
