// The headless command language: one command a line, read from a file or standard input.
//
//   size W H | step N | frame SECONDS | wait SECONDS | tap X Y | down/move/up/cancel X Y
//   key NAME down|up | pad BUTTON down|up | background | foreground | dump | state | audio | bridge
//   shot FILE.png | go SCENE | set FIELD [INDEX] VALUE | locale TAG... | quit
//
// Blank lines and lines starting with '#' are skipped. A line that is not a command, holds a
// NUL, or has a number that does not parse or is out of range (at most 10^6 steps, 10^4 s a
// frame or wait, kMaxFrameSide pixels a side), is a ScriptError naming the line; so is a line
// longer than limits::kScriptLineBytes. Quoted text in an error is cut short.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/headless/SoftwareRenderer.h"
#include "engine/core/Event.h"

namespace shell {

// The largest frame side the launcher takes: what the headless renderer can draw.
inline constexpr int kMaxFrameSide = engine::SoftwareRenderer::kMaxFrameSide;
// The longest `frame` or `wait` a script may ask for, in seconds.
inline constexpr double kMaxScriptSeconds = 1e4;

enum class Op {
    Size, Step, Frame, Wait, Tap, Down, Move, Up, Cancel, Key, Background, Foreground,
    Dump, State, Audio, Bridge, Shot, Go, Set, Quit, Pad, Locale
};

struct Command {
    Op op = Op::Quit;
    int line = 0;
    double a = 0, b = 0;   // numbers: size W H, step N, frame/wait seconds, touch X Y, set INDEX VALUE
    std::string text;      // key or pad button name, shot file, scene name, state field
    std::vector<std::string> words;   // locale: the tags, the most preferred first
    bool keyDown = false;  // key and pad: down, else up
};

struct ScriptError {
    int line;
    std::string message;
};

// The touch commands down, move, up and cancel are the dispatcher's touch phases, by name.
std::optional<engine::EventTouch::EventCode> touchPhaseOf(Op op);
const char* touchCommandName(engine::EventTouch::EventCode phase);

// The next line of `in` without its newline, of at most limits::kScriptLineBytes. End when
// nothing is left; TooLong (with the line's start in `line`) when no newline comes in time.
enum class LineRead { Line, End, TooLong };
LineRead readScriptLine(std::istream& in, std::string& line);

// `text` for an error line: whole when short, else its start (whole characters) and "...".
std::string cutForMessage(const std::string& text);

// Parses one line. Empty optional and no error: a blank or comment line.
std::optional<Command> parseCommand(const std::string& line, int lineNumber, std::optional<ScriptError>& error);

}  // namespace shell
