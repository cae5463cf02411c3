// The headless command language: one command a line, read from a file or standard input.
//
//   size W H | step N | frame SECONDS | wait SECONDS | tap X Y | down/move/up/cancel X Y
//   key NAME down|up | background | foreground | dump | state | audio | bridge
//   shot FILE.png | go SCENE | set FIELD [INDEX] VALUE | quit
//
// Blank lines and lines starting with '#' are skipped. A line that is not a command, holds a
// NUL, or has a number that does not parse or is out of range (at most 10^6 steps, 10^4 s a
// frame or wait, kMaxFrameSide pixels a side), is a ScriptError naming the line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/backend/headless/SoftwareRenderer.h"

namespace desktop {

// The largest frame side the launcher takes: what the headless renderer can draw.
inline constexpr int kMaxFrameSide = engine::SoftwareRenderer::kMaxFrameSide;

enum class Op {
    Size, Step, Frame, Wait, Tap, Down, Move, Up, Cancel, Key, Background, Foreground,
    Dump, State, Audio, Bridge, Shot, Go, Set, Quit
};

struct Command {
    Op op = Op::Quit;
    int line = 0;
    double a = 0, b = 0;   // numbers: size W H, step N, frame/wait seconds, touch X Y, set INDEX VALUE
    std::string text;      // key name, shot file, scene name, state field
    bool keyDown = false;
};

struct ScriptError {
    int line;
    std::string message;
};

// Parses one line. Empty optional and no error: a blank or comment line.
std::optional<Command> parseCommand(const std::string& line, int lineNumber, std::optional<ScriptError>& error);

}  // namespace desktop
