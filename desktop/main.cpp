// tavomi: the game on the desktop, in a window or headless under a script.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/GameApp.h"
#include "desktop/Window.h"
#include "engine/backend/fontconfig/FontconfigFonts.h"
#include "engine/backend/sdlmedia/SdlMedia.h"
#include "engine/scene/TextRenderer.h"
#include "shell/Headless.h"
#include "shell/Launcher.h"
#include "shell/Options.h"

int main(int argc, char** argv) {
    shell::Options options;
    std::string error;
    if (!shell::parseOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "tavomi: %s (see --help)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(shell::usageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(shell::versionText(), stdout);
        return 0;
    }
    // A folder without the game would show a black screen and say nothing.
    const std::string dataDir = options.dataDir.empty() ? shell::defaultDataDir() : options.dataDir;
    if (!holdsGameData(dataDir)) {
        std::fprintf(stderr, "tavomi: no game data in %s (it holds neither Data/ nor Resources.zip; see --data)\n",
                     dataDir.c_str());
        return 1;
    }
    // The window and the headless run read pictures, fonts and the locale alike.
    engine::installSdlMedia();
    engine::text::setSystemFonts(std::make_unique<engine::FontconfigFonts>());
    if (!options.headless) return desktop::runWindow(options);

    if (options.script.empty() || options.script == "-") return shell::runHeadless(options, std::cin);
    std::ifstream script(options.script);
    if (!script) {
        std::fprintf(stderr, "tavomi: cannot read script %s\n", options.script.c_str());
        return 2;
    }
    return shell::runHeadless(options, script);
}
