#include "shell/Recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "shell/GameControl.h"
#include "shell/SceneDump.h"
#include "shell/Script.h"

namespace shell {
namespace {

// Nine digits: enough for every float to read back as itself.
std::string floatText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

}  // namespace

double FrameClock::tick() {
    const double now = std::floor(real_.now() / kTick) * kTick;
    const double elapsed = started_ ? now - now_ : 0;
    now_ = now;
    started_ = true;
    return elapsed;
}

void Recorder::begin(int frameWidth, int frameHeight) {
    out_ << "# a run recorded in the window; replay it with: tavomi --headless --script FILE\n";
    out_ << "size " << frameWidth << ' ' << frameHeight << '\n';
    for (const std::string& line : storedFieldSetLines()) out_ << line << '\n';
}

void Recorder::touch(engine::EventTouch::EventCode phase, float designX, float designY) {
    out_ << touchCommandName(phase) << ' ' << floatText(designX) << ' ' << floatText(designY) << '\n';
}

void Recorder::key(engine::EventKeyboard::KeyCode key, bool down) {
    out_ << "key " << engine::EventKeyboard::nameOfKeyCode(key) << (down ? " down\n" : " up\n");
}

void Recorder::pad(Control control, bool down) {
    if (const char* name = padNameOfControl(control)) out_ << "pad " << name << (down ? " down\n" : " up\n");
}

void Recorder::background() { out_ << "background\n"; }

void Recorder::foreground() { out_ << "foreground\n"; }

void Recorder::frame(double seconds) {
    // Longer gaps come only after the background, where the Director counts the frame as 0.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", std::min(seconds, kMaxScriptSeconds));
    out_ << "frame " << text << '\n';
    out_.flush();   // a run that ends in a crash keeps its recording up to here
}

bool Recorder::end() {
    out_ << "# state " << dumpGameState() << '\n';
    out_ << "# dump " << dumpRunningScene() << '\n';
    out_.flush();
    return static_cast<bool>(out_);
}

}  // namespace shell
