/*
 * Turns script text into checked commands. A line from readScriptLine goes to parseCommand, which
 * splits it at whitespace, finds the first word in a table and either handles that command's own
 * syntax or reads as many numbers as the table gives. A second table pairs touch commands with
 * touch phases and is searched in both directions. Nothing here runs a command; a line that does
 * not parse comes back as a ScriptError.
 */
#include "shell/Script.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "engine/base/Limits.h"

namespace shell {
namespace {

struct Spec {
    const char* name;
    Op op;
    int numbers;     // how many numbers follow
    bool integers;   // the numbers must be whole
};

// Commands with a syntax of their own (key, pad, shot, go, set, locale) carry 0 numbers because
// parseCommand returns before the count is used; for the others 0 means that extra words are
// refused.
const Spec kCommands[] = {
    {"size", Op::Size, 2, true},   {"step", Op::Step, 1, true},     {"frame", Op::Frame, 1, false},
    {"wait", Op::Wait, 1, false},  {"tap", Op::Tap, 2, false},      {"down", Op::Down, 2, false},
    {"move", Op::Move, 2, false},  {"up", Op::Up, 2, false},        {"cancel", Op::Cancel, 2, false},
    {"key", Op::Key, 0, false},    {"background", Op::Background, 0, false},
    {"foreground", Op::Foreground, 0, false}, {"dump", Op::Dump, 0, false},
    {"state", Op::State, 0, false}, {"audio", Op::Audio, 0, false}, {"bridge", Op::Bridge, 0, false},
    {"shot", Op::Shot, 0, false},  {"go", Op::Go, 0, false},        {"set", Op::Set, 0, false},
    {"quit", Op::Quit, 0, false},  {"pad", Op::Pad, 0, false},     {"locale", Op::Locale, 0, false},
};

struct TouchCommand {
    Op op;
    engine::EventTouch::EventCode phase;
};

const TouchCommand kTouchCommands[] = {
    {Op::Down, engine::EventTouch::EventCode::Began},
    {Op::Move, engine::EventTouch::EventCode::Moved},
    {Op::Up, engine::EventTouch::EventCode::Ended},
    {Op::Cancel, engine::EventTouch::EventCode::Cancelled},
};

// Accepts the word only if strtod consumes all of it, so "12px" fails, as do "inf", "nan" and an
// overflowing "1e999". Whole means by value: "1e3" and "2.0" pass as integers. On failure out is
// left untouched.
bool parseNumber(const std::string& word, bool integer, double& out) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    if (errno != 0 || end != word.c_str() + word.size() || !std::isfinite(value)) return false;
    if (integer && value != std::floor(value)) return false;
    out = value;
    return true;
}

}  // namespace

// Reads the stream buffer directly, so the stream's own eof and fail flags are not set and the
// return value is the only sign of the end. A last line without a newline still counts as Line,
// and the next call gives End.
LineRead readScriptLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* bytes = in.rdbuf();
    if (!bytes) return LineRead::End;
    for (bool any = false;; any = true) {
        const int c = bytes->sbumpc();
        if (c == std::char_traits<char>::eof()) return any ? LineRead::Line : LineRead::End;
        if (c == '\n') return LineRead::Line;
        // The newline test comes first, so a line of exactly the limit passes. The byte that did
        // not fit is already consumed, and the rest of the line stays in the stream.
        if (line.size() == engine::limits::kScriptLineBytes) return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
    }
}

std::string cutForMessage(const std::string& text) {
    constexpr size_t kShown = 40;
    if (text.size() <= kShown) return text;
    // If a three-byte character fills bytes 39 to 41, byte 40 is a continuation byte, so the cut
    // moves back to 39 and drops the character whole.
    size_t end = kShown;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;   // not inside a character
    return text.substr(0, end) + "...";
}

std::optional<engine::EventTouch::EventCode> touchPhaseOf(Op op) {
    for (const TouchCommand& touch : kTouchCommands)
        if (touch.op == op) return touch.phase;
    return std::nullopt;
}

const char* touchCommandName(engine::EventTouch::EventCode phase) {
    for (const TouchCommand& touch : kTouchCommands)
        if (touch.phase == phase)
            for (const Spec& spec : kCommands)
                if (spec.op == touch.op) return spec.name;
    return "";
}

std::optional<Command> parseCommand(const std::string& line, int lineNumber, std::optional<ScriptError>& error) {
    error.reset();
    // A NUL would cut a file name short where the system reads it: such a line means nothing.
    if (line.find('\0') != std::string::npos) {
        error = ScriptError{lineNumber, "NUL in line"};
        return std::nullopt;
    }
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // Splitting at whitespace never yields an empty word, so the first character exists; an
    // indented '#' also starts a comment.
    if (words.empty() || words[0][0] == '#') return std::nullopt;

    auto fail = [&](const std::string& message) -> std::optional<Command> {
        error = ScriptError{lineNumber, message};
        return std::nullopt;
    };

    const Spec* spec = nullptr;
    for (const Spec& s : kCommands)
        if (words[0] == s.name) spec = &s;
    if (!spec) return fail("unknown command '" + cutForMessage(words[0]) + "'");

    Command cmd;
    cmd.op = spec->op;
    cmd.line = lineNumber;
    if (spec->op == Op::Key || spec->op == Op::Pad) {
        if (words.size() != 3 || (words[2] != "down" && words[2] != "up"))
            return fail(spec->op == Op::Key ? "usage: key NAME down|up" : "usage: pad BUTTON down|up");
        cmd.text = words[1];
        cmd.keyDown = words[2] == "down";
        return cmd;
    }
    if (spec->op == Op::Shot) {
        if (words.size() != 2) return fail("usage: shot FILE.png");
        cmd.text = words[1];
        return cmd;
    }
    if (spec->op == Op::Go) {
        if (words.size() != 2) return fail("usage: go SCENE");
        cmd.text = words[1];
        return cmd;
    }
    if (spec->op == Op::Locale) {
        cmd.words.assign(words.begin() + 1, words.end());
        return cmd;
    }
    if (spec->op == Op::Set) {
        // set FIELD VALUE, or set FIELD INDEX VALUE for the tables
        if (words.size() != 3 && words.size() != 4) return fail("usage: set FIELD [INDEX] VALUE");
        cmd.text = words[1];
        bool indexed = words.size() == 4;
        if ((indexed && (!parseNumber(words[2], true, cmd.a) || cmd.a < 0 || cmd.a > 1e6)) ||
            !parseNumber(words.back(), true, cmd.b) || cmd.b < INT32_MIN || cmd.b > INT32_MAX)
            return fail("bad number in '" + cutForMessage(line) + "'");
        // -1 marks a field without an index and can't clash with a given one, since negative
        // indexes are refused above. "set F 7" gives a = -1, b = 7; "set F 3 7" gives a = 3, b =
        // 7.
        if (!indexed) cmd.a = -1;
        return cmd;
    }
    if (static_cast<int>(words.size()) != 1 + spec->numbers)
        return fail("'" + words[0] + "' takes " + std::to_string(spec->numbers) + " number(s)");
    // There are two slots, so a table entry may ask for at most two numbers.
    double* slots[] = {&cmd.a, &cmd.b};
    for (int i = 0; i < spec->numbers; ++i)
        if (!parseNumber(words[1 + i], spec->integers, *slots[i]))
            return fail("bad number '" + cutForMessage(words[1 + i]) + "'");
    // The limits themselves are allowed. Touch coordinates have no range here beyond being finite.
    if ((spec->op == Op::Size && (cmd.a < 1 || cmd.b < 1 || cmd.a > kMaxFrameSide || cmd.b > kMaxFrameSide)) ||
        (spec->op == Op::Step && (cmd.a < 0 || cmd.a > 1e6)) ||
        ((spec->op == Op::Frame || spec->op == Op::Wait) && (cmd.a < 0 || cmd.a > kMaxScriptSeconds)))
        return fail("number out of range");
    return cmd;
}

}  // namespace shell
