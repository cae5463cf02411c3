// The QuickLZ compressor as it stood before it was tuned, kept as the baseline of its speed
// goal: the reference implementation compressed about 1.15 times as fast as this one. It writes
// the same blocks as qlz_compress, byte for byte, which the benchmark checks.
#pragma once

#include <cstddef>

#include "store/QuickLz.h"

size_t baseline_qlz_compress(const void* source, char* destination, size_t size, qlz_state_compress* state);
