// Crash-safe replacement of a small file: the new bytes go to PATH.tmp in the same folder, are
// forced to disk and renamed over PATH, and the folder entry is forced to disk too. A crash at
// any point leaves the old file or the new one, never a torn one.
#pragma once

#include <string>

namespace engine {

// False when PATH could not be replaced; the old file is then left as it was. `failedStep`, when
// given, names the step that failed ("create", "write", "rename", "sync folder"), with errno as
// that step left it.
[[nodiscard]] bool replaceFileAtomically(const std::string& path, const std::string& contents,
                                         const char** failedStep = nullptr);

}  // namespace engine
