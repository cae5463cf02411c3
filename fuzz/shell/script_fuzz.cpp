// Any bytes as a headless script, read line by line as the launcher reads it: each line is a
// command, skipped, or an error naming that line, never two of these; a command's numbers are
// finite and within what the launcher promises to take.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "shell/Script.h"

namespace {

bool inRange(double value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }

bool oneWord(const std::string& text) {
    return !text.empty() && text.find_first_of(" \t\n\v\f\r") == std::string::npos;
}

bool sound(const shell::Command& cmd) {
    using shell::Op;
    switch (cmd.op) {
    case Op::Size:
        return inRange(cmd.a, 1, shell::kMaxFrameSide) && inRange(cmd.b, 1, shell::kMaxFrameSide) &&
               cmd.a == std::floor(cmd.a) && cmd.b == std::floor(cmd.b);
    case Op::Step:
        return inRange(cmd.a, 0, 1e6) && cmd.a == std::floor(cmd.a);
    case Op::Frame:
    case Op::Wait:
        return inRange(cmd.a, 0, shell::kMaxScriptSeconds);
    case Op::Tap:
    case Op::Down:
    case Op::Move:
    case Op::Up:
    case Op::Cancel:
        return std::isfinite(cmd.a) && std::isfinite(cmd.b);
    case Op::Key:
    case Op::Pad:
    case Op::Shot:
    case Op::Go:
        return oneWord(cmd.text);
    case Op::Set:
        return oneWord(cmd.text) && (cmd.a == -1 || inRange(cmd.a, 0, 1e6)) && inRange(cmd.b, INT32_MIN, INT32_MAX);
    default:
        return true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 16)) return 0;
    std::istringstream script(std::string(reinterpret_cast<const char*>(bytes), size));
    std::string line;
    for (int lineNumber = 1; shell::readScriptLine(script, line) == shell::LineRead::Line; ++lineNumber) {
        std::optional<shell::ScriptError> error;
        const std::optional<shell::Command> cmd = shell::parseCommand(line, lineNumber, error);
        if (cmd && error) std::abort();
        if (error && (error->line != lineNumber || error->message.empty())) std::abort();
        if (cmd && (cmd->line != lineNumber || !sound(*cmd))) std::abort();
    }
    return 0;
}
