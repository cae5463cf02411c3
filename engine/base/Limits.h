// Limits: how much the engine takes in from outside (files, the player's fingers, the clock)
// before it refuses, all in one place. Each is far above what the game's own data needs, and
// low enough that a damaged or hostile input cannot take the memory or the time of the device.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::limits {

// Whole-file reads, by what the file is.
inline constexpr size_t kSettingsFileBytes = 1u << 20;    // the stored settings (a few KB)
inline constexpr size_t kArchiveFileBytes = 128u << 20;   // the resource archive, kept in memory
inline constexpr uint64_t kArchiveMemberBytes = 64u << 20;
inline constexpr size_t kSheetFileBytes = 4u << 20;       // a sprite-sheet description
inline constexpr size_t kImageFileBytes = 32u << 20;
inline constexpr size_t kFontFileBytes = 64u << 20;       // system CJK fonts are tens of MB
inline constexpr size_t kTextFileBytes = 4u << 20;        // language and string tables
inline constexpr size_t kSoundFileBytes = 32u << 20;
inline constexpr size_t kOtherFileBytes = 64u << 20;      // any read that names no kind

// One line of a launcher script, its newline not counted: recordings end with the scene graph
// on one comment line, tens of KB at most. A longer line is an error, read no further.
inline constexpr size_t kScriptLineBytes = 1u << 20;

// An image side, checked in its header before any pixel is allocated: the largest texture
// side the renderers accept.
inline constexpr int kImageSide = 8192;

// Fingers down at once; a touch beyond them is ignored, as a phone's screen would.
inline constexpr size_t kTouchesDown = 10;

// The longest game step one frame may make, in seconds: a frame after a longer pause (a
// suspended machine, a clock that jumped) gives up the rest, as time spent stopped is never
// caught up.
inline constexpr double kLongestStep = 1.0;

}  // namespace engine::limits
