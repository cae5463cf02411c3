// Sums of the counters that grow and are kept (coins, scores, the door's count) stop at the top
// of their range: a wrapped total would turn into a debt that the next load clamps to nothing.
#pragma once

#include <algorithm>
#include <cstdint>

inline int32_t saturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}
