// Engine log: one formatted line per call, to standard error unless a sink is installed
// (the launcher and tests redirect it).
#pragma once

#include <functional>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A debug line: written like log() while debug lines are on, else dropped. Off by default, so
// the desktop's every run is quiet; the launcher's --verbose turns them on.
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setDebugLogging(bool on);

// Receives every line (without the newline); an empty function restores standard error.
void setLogSink(std::function<void(const std::string&)> sink);

}  // namespace engine
