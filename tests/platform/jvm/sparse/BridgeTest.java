package com.Pellaro.Tavomi;

import java.util.Collections;
import java.util.List;

/** The bridge against an activity that lacks most of the methods it calls. */
public final class BridgeTest {
    private BridgeTest() {}

    public static void main(String[] args) {
        MainActivity activity = new MainActivity();  // loads the library
        Check.equal("the start hook made the application at load", "create#1", BridgeDriver.appLife());

        BridgeDriver.setNow(1000);
        activity.onCreate();
        Check.equal("onCreate skips the missing methods and makes the others",
                    List.of("onAdmobInit 8 0 false"), MainActivity.takeCalls());
        Check.equal("onCreate still stamps the time", 1000L, BridgeDriver.lastInterstitialTime());
        Check.equal("all three calls were attempted", 3, BridgeDriver.takeLog().size());

        BridgeDriver.setNow(2000);
        BridgeDriver.showInterstitial(120);
        Check.equal("a cached ad is asked for although onCB_Show is missing",
                    List.of("onCB_HasCache"), MainActivity.takeCalls());
        Check.equal("the time is stamped although onCB_Show is missing",
                    2000L, BridgeDriver.lastInterstitialTime());
        Check.equal("ADS_HasInterstitialCached", true, BridgeDriver.hasInterstitialCached());
        Check.equal("IsGameCenterAvailable without a game service", true, BridgeDriver.isGameCenterAvailable());
        MainActivity.takeCalls();
        BridgeDriver.takeLog();

        Runnable[] missing = {
            () -> BridgeDriver.reportScore(5, "board.lv2"),  // wrong signature
            BridgeDriver::showLeaderboard,                    // wrong return type
            BridgeDriver::authenticateLocalUser,
            BridgeDriver::adsInit,
            () -> BridgeDriver.sleepEnabled(true),
            () -> BridgeDriver.openUrl("https://example.test/"),
            BridgeDriver::showMoreApps,
            BridgeDriver::adsBannerShutdown,
            () -> BridgeDriver.adsBannerVisibled(true),
            BridgeDriver::closeGameCenter,
            BridgeDriver::showAchievement,
            () -> BridgeDriver.reportAchievement(1, "ach"),
        };
        for (Runnable call : missing) call.run();  // a pending Java error would be thrown here
        Check.equal("calls of missing methods reach nothing", Collections.emptyList(), MainActivity.takeCalls());
        Check.equal("and each was attempted", missing.length, BridgeDriver.takeLog().size());

        Check.finish("BridgeTest (sparse activity)");
    }
}
