// tavomi: the game on the desktop, in a window or headless under a script.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/GameApp.h"
#include "desktop/Window.h"
#include "engine/backend/fontconfig/FontconfigFonts.h"
#include "engine/backend/sdlmedia/SdlMedia.h"
#include "engine/scene/TextRenderer.h"
#include "engine/services/FileUtils.h"
#include "engine/services/FolderLock.h"
#include "shell/Headless.h"
#include "shell/Launcher.h"
#include "shell/Options.h"

namespace {

// Settles the user folder (the default one, or --user-dir) and takes it for this game alone;
// false, said on standard error, when there is none or another game plays on it.
bool useOnlyUserFolder(shell::Options& options, engine::FolderLock& lock) {
    if (options.userDir.empty()) options.userDir = engine::FileUtils::defaultWritablePath();
    if (options.userDir.empty()) {
        std::fprintf(stderr, "tavomi: no user folder: neither HOME nor XDG_DATA_HOME is an absolute path; "
                             "give one with --user-dir DIR\n");
        return false;
    }
    if (options.userDir.back() != '/') options.userDir += '/';
    std::error_code ignored;
    std::filesystem::create_directories(options.userDir, ignored);
    const char* folder = options.userDir.c_str();
    engine::FolderLock::Result taken = lock.take(options.userDir, false);
    if (taken == engine::FolderLock::Result::InUse && options.waitForFolder) {
        std::fprintf(stderr, "tavomi: the user folder %s is in use by another game; waiting for it\n", folder);
        taken = lock.take(options.userDir, true);
    }
    switch (taken) {
        case engine::FolderLock::Result::Held: return true;
        case engine::FolderLock::Result::InUse:
            std::fprintf(stderr, "tavomi: the user folder %s is in use by another game; close that one first, "
                                 "or start with --wait-for-folder\n", folder);
            return false;
        case engine::FolderLock::Result::Failed:
            // A folder that cannot hold the lock file cannot hold saves either: the game plays,
            // and its saves say why they fail.
            std::fprintf(stderr, "tavomi: cannot lock the user folder %s (%s)\n", folder, std::strerror(errno));
            return true;
    }
    return true;
}

}  // namespace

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
    // A file-size limit (ulimit -f) makes a write too large fail as a write, which every writer
    // handles, instead of killing the game with its progress.
    std::signal(SIGXFSZ, SIG_IGN);
    engine::FolderLock folderLock;
    if (!useOnlyUserFolder(options, folderLock)) return 1;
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
