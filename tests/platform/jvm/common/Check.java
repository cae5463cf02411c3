package com.Pellaro.Tavomi;

import java.util.Objects;

/** Counts checks and failures; the run ends with exit status 1 when any check failed. */
final class Check {
    private static int checks;
    private static int failures;

    private Check() {}

    static void equal(String what, Object expected, Object actual) {
        ++checks;
        if (!Objects.equals(expected, actual)) {
            ++failures;
            System.out.println("FAIL " + what + ": expected <" + expected + "> but got <" + actual + ">");
        }
    }

    /** For checks whose values must not be printed. */
    static void isTrue(String what, boolean ok) {
        ++checks;
        if (!ok) {
            ++failures;
            System.out.println("FAIL " + what);
        }
    }

    static void finish(String suite) {
        System.out.println(suite + ": " + checks + " checks, " + failures + " failed");
        System.exit(failures == 0 ? 0 : 1);
    }
}
