// A power cut under SQLite, the way SQLite tests itself: a VFS shim over the real one, below the
// cipher's, that keeps for every file what the disk really holds (its bytes as of its last sync,
// the folder's entries as of the last folder sync) apart from what only sits in caches (the
// writes, truncations, creations and deletions since). Counting writes, syncs, truncations and
// deletions as the cut points, an armed cut lets the n-th of them not happen, nor anything after
// it: the power is gone. reboot() then lays on disk what a machine finds when it comes back, the
// synced state plus such of the cached changes as reached the disk, and disarms.
//
// Syncs only move the model forward (no real fsync), so a test can cut hundreds of times.
#pragma once

#include <cstdint>

namespace powercut {

// Which of the cached writes reach the disk at the cut. Cached folder changes land in order, as
// a file system's journal replays them: none, all, or the first few.
enum class Landing {
    Nothing,     // only what was synced
    Everything,  // every cached change
    LastTorn,    // every cached change, but the last write of each file only its first half
    Scattered,   // each write whole, torn or lost, and a prefix of the folder changes, by a seed
};

// Puts the shim under the cipher's VFS and makes that stack the default; uninstall() restores
// the default there was. Files the shim has not seen yet count as synced when first opened.
void install();
void uninstall();

// Cut at the `cutPoint`-th cut point from now (0 is the very next); a negative one never cuts
// but still counts. Forgets every file the shim knew, so no connection may be open.
void arm(int cutPoint);
int cutPointsSeen();
bool powerLost();

// After every connection is closed: writes the surviving state to the real files, deletes the
// files that did not survive, and disarms.
void reboot(Landing landing, uint32_t seed);

}  // namespace powercut
