// Engine log: one formatted line per call, to standard error unless a sink is installed
// (the launcher and tests redirect it).
#pragma once

#include <functional>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Receives every line (without the newline); an empty function restores standard error.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace engine
