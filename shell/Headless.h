// Headless play: no window and no sound device; the game is driven by script commands on a
// manual clock, so the same script always plays the same game.
#pragma once

#include <istream>

#include "shell/Options.h"

namespace shell {

// Runs the commands of `script` one line at a time; each command's output is on standard
// output, flushed, before the next line is read. Returns the process exit status: 0 after
// quit or the end of the script, 2 after a bad line (reported as "line N: ..." on stderr).
int runHeadless(const Options& options, std::istream& script);

}  // namespace shell
