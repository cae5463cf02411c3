// The start-up baseline: a bare SDL program that does what the launcher must do before its first
// frame and nothing else. It opens what the launcher opens (a window made for OpenGL, an accelerated,
// vsynced renderer, the game controller subsystem and the sound device; headless, a frame in
// memory), reads the first scene's one image, the logo, from the same archive with the game's
// archive reader (Debian's minizip cannot decrypt it), draws the white screen with the logo on it once and prints when, as `tavomi --first-frame`
// does: "first frame SECONDS" of the monotonic clock.
//   bare_start [--headless] DATA_DIR
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ArchiveSettings.h"
#include "app/ZipReader.h"

namespace {

constexpr int kWidth = 720, kHeight = 1280;
constexpr const char* kLogo = "Data/TavomiData/Pellaro_logo.png";

std::vector<uint8_t> readLogo(const std::string& archivePath) {
    std::vector<uint8_t> bytes;
    unzFile archive = zipreader::openFile(archivePath);
    if (!archive) return bytes;
    zipreader::Directory members;
    std::error_code error;
    const uint64_t archiveBytes = std::filesystem::file_size(archivePath, error);
    if (!error && zipreader::readDirectory(archive, archiveBytes, members)) {
        auto logo = members.find(kLogo);
        if (logo != members.end()) zipreader::readMember(archive, logo->second, kArchivePassword, bytes);
    }
    unzClose(archive);
    return bytes;
}

void printFirstFrameTime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("first frame %.6f\n", double(now.tv_sec) + double(now.tv_nsec) * 1e-9);
    std::fflush(stdout);
}

// The white screen with the logo in its middle, presented.
bool drawFrame(SDL_Renderer* renderer, const std::vector<uint8_t>& png) {
    SDL_Surface* image = IMG_Load_RW(SDL_RWFromConstMem(png.data(), int(png.size())), 1);
    if (!image) return false;
    SDL_Texture* logo = SDL_CreateTextureFromSurface(renderer, image);
    const SDL_Rect place{(kWidth - image->w) / 2, (kHeight - image->h) / 2, image->w, image->h};
    SDL_FreeSurface(image);
    if (!logo) return false;
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, logo, nullptr, &place);
    SDL_RenderPresent(renderer);
    printFirstFrameTime();
    SDL_DestroyTexture(logo);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool headless = argc == 3 && !std::strcmp(argv[1], "--headless");
    if (argc != 2 && !headless) {
        std::fprintf(stderr, "usage: bare_start [--headless] DATA_DIR\n");
        return 2;
    }
    const std::string archive = std::string(argv[argc - 1]) + "/Resources.zip";
    int status = 1;
    if (headless) {
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Renderer* renderer = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
        if (renderer && drawFrame(renderer, readLogo(archive))) status = 0;
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(frame);
    } else if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) == 0) {
        // Made as the launcher makes its window: for OpenGL from the start, else a plain one.
        const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight,
                                              flags | SDL_WINDOW_OPENGL);
        if (!window)
            window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth, kHeight, flags);
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        SDL_Renderer* renderer =
            window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : nullptr;
        if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        // The launcher opens the sound device before its first frame too.
        const bool audio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && (Mix_Init(MIX_INIT_MP3), true) &&
                           Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        if (renderer && drawFrame(renderer, readLogo(archive))) status = 0;
        if (audio) Mix_CloseAudio();
        Mix_Quit();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    if (status != 0) std::fprintf(stderr, "bare_start: %s\n", SDL_GetError());
    return status;
}
