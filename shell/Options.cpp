/*
 * Turns the command line into an Options value and supplies the texts for help, version and
 * first-frame timing. parseOptions reads the arguments once from left to right and stops at the
 * first bad one; only after that does it check for options that rule each other out, so their
 * order on the line does not matter. It does no printing and acts on no option, --help and
 * --version included: the caller gets the filled fields, or an error text to show.
 */
#include "shell/Options.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/Script.h"

namespace shell {
namespace {

// Takes a whole decimal number from 1 to kMaxFrameSide and leaves `out` alone on anything else.
// end == text catches a text without a number, and a character left at *end refuses "720px".
// strtol holds a number too large for long at the type's limit, which the range test then refuses;
// that test also comes before the cast, so nothing is cut off.
bool parseSize(const char* text, int& out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > kMaxFrameSide) return false;
    out = static_cast<int>(value);
    return true;
}

}  // namespace

const char* usageText() {
    // The pieces join into one string, so each line needs its own \n. The list is kept by hand: an
    // option added to parseOptions shows up here only when a line is written for it.
    return "usage: tavomi [options]\n"
           "  --help               show this text\n"
           "  --version            show the name and version\n"
           "  --data DIR           resource root (holds Data/ and Resources.zip)\n"
           "  --user-dir DIR       where the stored settings and saves are written\n"
           "  --wait-for-folder    when another game plays on the user folder, wait for it to end\n"
           "  --size W H           frame size in pixels (default 720 1280)\n"
           "  --headless           no window, no sound device\n"
           "  --record FILE        in the window: write the run to FILE, a script that replays it\n"
           "  --script FILE|-      with --headless: run the commands of FILE, or of standard input\n"
           "  --device-locale      with --headless: read the system's languages (else none, or the\n"
           "                       script's `locale`), as the window does\n"
           "  --verbose            also write the debug lines on standard error\n"
           "  --first-frame        print the monotonic clock's time of the first drawn frame and quit\n"
           "  --draw-every-frame   draw every frame, even when the picture has not changed\n"
           "\n"
           "In the window the mouse is the finger; the keys A, B, X, Y (or the arrows by the\n"
           "buttons' places: down, right, left, up) and a gamepad's A, B, X, Y press the answer\n"
           "buttons, Escape or Backspace (a gamepad's Back or Start) the back button.\n"
           "F11 or Alt+Enter toggle full screen, M the sound; F12 writes a screenshot into the\n"
           "user folder and names it on standard error.\n"
           "Script commands: size W H, step N, frame SECONDS, wait SECONDS, tap X Y,\n"
           "down|move|up|cancel X Y, key NAME down|up, pad BUTTON down|up, background,\n"
           "foreground, dump, state, audio, bridge, shot FILE.png, go SCENE,\n"
           "set FIELD [INDEX] VALUE, quit\n";
}

// TAVOMI_VERSION must be a macro for a string literal, because it is joined to its neighbours at
// compile time.
const char* versionText() { return "Tavomi " TAVOMI_VERSION "\n"; }

void printFirstFrameTime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Six decimals give microseconds: 12 s and 345678900 ns print as 12.345679.
    std::printf("first frame %.6f\n", double(now.tv_sec) + double(now.tv_nsec) * 1e-9);
    // Output into a pipe is normally held in a buffer, so without the flush a parent process could
    // get the line late.
    std::fflush(stdout);
}

// On false, `options` may already hold values from the arguments before the bad one, so use it
// only after true. When an option is repeated, the last value wins.
bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        auto needs = [&](int count) {
            // With argc 4 and --size at i = 2, i + 2 is 4 and not below argc, so the second value
            // is missing. Only the count is tested: a value that begins with dashes is still taken
            // as the value.
            if (i + count < argc) return true;
            error = std::string(arg) + " needs " + (count == 1 ? "a value" : "two values");
            return false;
        };
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            options.help = true;
        } else if (!std::strcmp(arg, "--version")) {
            options.version = true;
        } else if (!std::strcmp(arg, "--headless")) {
            options.headless = true;
        } else if (!std::strcmp(arg, "--verbose")) {
            options.verbose = true;
        } else if (!std::strcmp(arg, "--device-locale")) {
            options.deviceLocale = true;
        } else if (!std::strcmp(arg, "--wait-for-folder")) {
            options.waitForFolder = true;
        } else if (!std::strcmp(arg, "--first-frame")) {
            options.firstFrame = true;
        } else if (!std::strcmp(arg, "--draw-every-frame")) {
            options.drawEveryFrame = true;
        } else if (!std::strcmp(arg, "--script")) {
            if (!needs(1)) return false;
            // ++i steps over the value, so the loop does not read it as an option next.
            options.script = argv[++i];
        } else if (!std::strcmp(arg, "--data")) {
            if (!needs(1)) return false;
            options.dataDir = argv[++i];
        } else if (!std::strcmp(arg, "--user-dir")) {
            if (!needs(1)) return false;
            options.userDir = argv[++i];
        } else if (!std::strcmp(arg, "--size")) {
            if (!needs(2)) return false;
            if (!parseSize(argv[i + 1], options.width) || !parseSize(argv[i + 2], options.height)) {
                error = "--size needs two whole numbers from 1 to " + std::to_string(kMaxFrameSide);
                return false;
            }
            // Lets the caller tell an explicit "--size 720 1280" from the defaults, which are the
            // same numbers.
            options.sizeGiven = true;
            i += 2;
        } else if (!std::strcmp(arg, "--record")) {
            if (!needs(1)) return false;
            options.record = argv[++i];
        } else {
            error = std::string("unknown option ") + arg;
            return false;
        }
    }
    if (!options.script.empty() && !options.headless) {
        error = "--script needs --headless";
        return false;
    }
    // --first-frame with --headless alone passes; only a script is refused beside it.
    if (options.firstFrame && !options.script.empty()) {
        error = "--first-frame quits after one frame: it takes no script";
        return false;
    }
    // This rules out --record together with --script as well: a script has to come with
    // --headless, and --headless is refused here.
    if (!options.record.empty() && options.headless) {
        error = "--record is for the window (a headless run is a script already)";
        return false;
    }
    return true;
}

}  // namespace shell
