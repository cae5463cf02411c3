/*
 * Plays the game from script commands, with neither a window nor a sound device. The script loop
 * parses one line at a time and hands the command to a session, which starts the game at the first
 * command that needs it and from then on refuses a new size or locale. Game time passes only when
 * frames are run: each advances a manual clock and then runs the launcher's loop, with no renderer
 * installed. Pictures are drawn on request by a software renderer lent to the director. A failing
 * command ends the script with status 2.
 */
#include "shell/Headless.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "engine/backend/headless/RecordingAudio.h"
#include "engine/backend/headless/Screenshot.h"
#include "engine/backend/headless/SoftwareRenderer.h"
#include "engine/base/Limits.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EngineContext.h"
#include "engine/services/AudioEngine.h"
#include "engine/platform/DeviceLocale.h"
#include "platform/ObjCalls.h"
#include "shell/GameControl.h"
#include "shell/Launcher.h"
#include "shell/SceneDump.h"
#include "shell/Script.h"

namespace shell {
namespace {

class HeadlessSession {
public:
    explicit HeadlessSession(const Options& options)
        : launcher_(options), width_(options.width), height_(options.height) {
        auto audio = std::make_unique<engine::RecordingAudio>();
        // The audio engine owns the backend after the move, so this bare pointer is good only
        // while that backend stays installed.
        audio_ = audio.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(audio));
        audio_->take();   // the volumes handed over at install are not the game's calls
        engine::Director::getInstance()->setClock(&clock_);
        // A script plays the same game on every machine: no language of this one unless asked.
        if (!options.deviceLocale) engine::setDeviceLocale(std::make_unique<engine::ListedLocales>());
    }

    // The body runs before the members end, and they end in reverse order of declaration: the
    // renderer and the clock go before launcher_, whose destructor may still reset the director.
    // Unhooking both here keeps the director from reaching ended objects during that reset.
    ~HeadlessSession() {
        engine::Director::getInstance()->setRenderer(nullptr);
        engine::Director::getInstance()->setClock(nullptr);
    }

    // false with `error` set when the command cannot be carried out.
    bool run(const Command& cmd, bool& quit, std::string& error) {
        if (cmd.op == Op::Size) {
            if (launcher_.booted()) {
                error = "size must come before the first step";
                return false;
            }
            // Only stored here: the boot and the software renderer both read these, so a picture
            // has the size of the game's frame.
            width_ = static_cast<int>(cmd.a);
            height_ = static_cast<int>(cmd.b);
            return true;
        }
        if (cmd.op == Op::Locale) {
            if (launcher_.booted()) {
                error = "locale must come before the first step";
                return false;
            }
            std::vector<engine::Locale> locales;
            // Every tag must parse before anything is installed, so a bad one leaves the earlier
            // locales in force. Without words the list is empty.
            for (const std::string& tag : cmd.words) {
                std::optional<engine::Locale> locale = engine::parseLocaleTag(tag);
                if (!locale) {
                    error = "no language in locale '" + tag + "'";
                    return false;
                }
                locales.push_back(*locale);
            }
            engine::setDeviceLocale(std::make_unique<engine::ListedLocales>(std::move(locales)));
            return true;
        }
        if (cmd.op == Op::Quit) {
            quit = true;
            return true;
        }
        // Every command but size, locale and quit starts the game, a dump or an audio listing too.
        // The null renderer leaves the frames undrawn.
        if (!launcher_.booted()) launcher_.boot(width_, height_, nullptr);

        engine::Director* director = engine::Director::getInstance();
        double interval = director->getAnimationInterval();
        switch (cmd.op) {
            case Op::Step:
                for (long i = 0; i < static_cast<long>(cmd.a); ++i) frame(interval);
                break;
            case Op::Frame: frame(cmd.a); break;
            case Op::Wait: {
                // Rounds up to whole frames: at an interval of 0.02, a wait of 0.05 is 2.5
                // intervals and runs 3 frames. The slack is taken off first, so a quotient that
                // floating point left a hair above 3 does not become 4.
                long frames = static_cast<long>(std::ceil(cmd.a / interval - engine::kTimeSlack));
                for (long i = 0; i < frames; ++i) frame(interval);
                break;
            }
            case Op::Tap:
                // Both phases go out with no frame between them, so whatever the tap sets going
                // moves on only with later frames.
                launcher_.touchAtDesign(engine::EventTouch::EventCode::Began, 0, float(cmd.a), float(cmd.b));
                launcher_.touchAtDesign(engine::EventTouch::EventCode::Ended, 0, float(cmd.a), float(cmd.b));
                break;
            case Op::Down: case Op::Move: case Op::Up: case Op::Cancel:
                launcher_.touchAtDesign(*touchPhaseOf(cmd.op), 0, float(cmd.a), float(cmd.b));
                break;
            case Op::Key: {
                auto key = engine::EventKeyboard::keyCodeFromName(cmd.text);
                if (key == engine::EventKeyboard::KeyCode::None) {
                    error = "unknown key '" + cutForMessage(cmd.text) + "'";
                    return false;
                }
                launcher_.key(key, cmd.keyDown);
                break;
            }
            case Op::Pad: {
                Control control = controlFromPadName(cmd.text);
                if (control == Control::None) {
                    error = "unknown pad button '" + cutForMessage(cmd.text) + "'";
                    return false;
                }
                // Goes in as a control at once, whereas a key command also reaches the game's key
                // listeners.
                launcher_.control(control, cmd.keyDown);
                break;
            }
            case Op::Background: launcher_.enterBackground(); break;
            case Op::Foreground: launcher_.enterForeground(); break;
            case Op::Dump: std::cout << dumpRunningScene(launcher_.pausePanel(), launcher_.localBoard()) << '\n'; break;
            case Op::State: std::cout << dumpGameState() << '\n'; break;
            case Op::Audio:
                for (const auto& record : audio_->take()) std::cout << record.toJson() << '\n';
                break;
            case Op::Bridge:
                for (const std::string& record : ObjCalls::takeCallLog()) std::cout << record << '\n';
                break;
            case Op::Shot:
                if (!shot(cmd.text, error)) return false;
                break;
            case Op::Go:
                if (!goToScene(cmd.text)) {
                    error = "unknown scene '" + cutForMessage(cmd.text) + "'";
                    return false;
                }
                break;
            case Op::Set:
                if (!setGameField(cmd.text, static_cast<int>(cmd.a), static_cast<int>(cmd.b), error)) return false;
                break;
            case Op::Size: case Op::Quit: case Op::Locale: break;
        }
        std::cout.flush();
        if (launcher_.quitWanted()) quit = true;   // the pause's quit ends the script's game too
        return true;
    }

private:
    // The clock moves first, so the loop that follows sees this much time gone by.
    void frame(double seconds) {
        clock_.advance(seconds);
        launcher_.runFrame();
    }

public:
    // --first-frame: the game's first frame, drawn as a shot draws it.
    int firstFrame() {
        // Boots at the size from the options and runs one frame undrawn, then draws it. The time
        // is printed only after the picture is done. A failure gives status 1, where a bad script
        // line gives 2.
        launcher_.boot(width_, height_, nullptr);
        frame(engine::Director::getInstance()->getAnimationInterval());
        std::string error;
        if (!drawAside(error)) {
            std::fprintf(stderr, "tavomi: %s\n", error.c_str());
            return 1;
        }
        printFirstFrameTime();
        return 0;
    }

private:
    // Draws the current frame into a software renderer without advancing the game. Frames are
    // otherwise not drawn, which keeps long scripts fast.
    bool drawAside(std::string& error) {
        engine::Director* director = engine::Director::getInstance();
        // Made at the first picture and kept for later ones. The size can no longer change by
        // then, as the game has booted.
        if (!shooter_) shooter_ = engine::createSoftwareRenderer(width_, height_);
        if (!shooter_) {
            error = "cannot draw a frame of " + std::to_string(width_) + " x " + std::to_string(height_);
            return false;
        }
        // Drawn outside the frame loop, so a shot changes nothing in the run, and shows the
        // frozen frame in the background too.
        director->setRenderer(shooter_.get());
        director->drawScene();
        director->setRenderer(nullptr);
        return true;
    }

    bool shot(const std::string& path, std::string& error) {
        if (!drawAside(error)) return false;
        if (engine::saveScreenshot(*shooter_, path)) return true;
        error = "cannot write screenshot '" + cutForMessage(path) + "'";
        return false;
    }

    engine::EngineContext engine_;   // first made, last ended: the services outlive the rest
    Launcher launcher_;
    engine::ManualClock clock_;
    engine::RecordingAudio* audio_ = nullptr;
    std::unique_ptr<engine::SoftwareRenderer> shooter_;
    // From the options, unless a size command replaces them before the boot.
    int width_, height_;
};

}  // namespace

int runHeadless(const Options& options, std::istream& script) {
    // No browser windows from a script.
    ::setenv("TAVOMI_NO_BROWSER", "1", 1);
    HeadlessSession session(options);
    if (options.firstFrame) return session.firstFrame();
    std::string line;
    int lineNumber = 0;
    for (LineRead read; (read = readScriptLine(script, line)) != LineRead::End;) {
        // Counts each line read, those without a command included, so the number in a message
        // matches the script.
        ++lineNumber;
        if (read == LineRead::TooLong) {
            // Standard output goes out before the error is written, so the two keep their order
            // when sent to one place.
            std::cout.flush();
            std::fprintf(stderr, "line %d: longer than %zu bytes: '%s'\n", lineNumber, engine::limits::kScriptLineBytes,
                         cutForMessage(line).c_str());
            return 2;
        }
        std::optional<ScriptError> parseError;
        std::optional<Command> cmd = parseCommand(line, lineNumber, parseError);
        std::string error;
        bool quit = false;
        // Parsing has three outcomes: an error, no command, which moves on to the next line, or a
        // command to run. Only errors fall through to the report below.
        if (parseError) {
            error = parseError->message;
        } else if (!cmd) {
            continue;
        } else if (session.run(*cmd, quit, error)) {
            if (quit) return 0;
            continue;
        }
        std::cout.flush();
        std::fprintf(stderr, "line %d: %s\n", lineNumber, error.c_str());
        return 2;
    }
    return 0;
}

}  // namespace shell
