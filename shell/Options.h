// Command-line options of the tavomi launcher.
#pragma once

#include <string>

namespace shell {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool verbose = false;      // debug lines on standard error too
    bool firstFrame = false;   // print when the first frame is drawn, then quit
    bool drawEveryFrame = false;   // draw frames that show nothing new too (to compare against)
    bool deviceLocale = false; // headless: the system's languages, as the window reads them
    std::string script;        // FILE, or "-" for standard input
    std::string record;        // in the window: where the replay script of the run goes
    std::string dataDir;       // resource root; default: the generated data beside the binary
    std::string userDir;       // writable directory; default: the XDG data home folder
    bool waitForFolder = false;   // a user folder another game plays on: wait for it, not stop
    int width = 720, height = 1280;
    bool sizeGiven = false;
};

// Fills `options` from argv; false with a one-line `error` on bad usage.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
const char* usageText();
const char* versionText();   // "Tavomi " and the project's version, one line

// For --first-frame: "first frame SECONDS" on standard output, the monotonic clock's reading
// (CLOCK_MONOTONIC, the clock a parent that started us can read too).
void printFirstFrameTime();

}  // namespace shell
