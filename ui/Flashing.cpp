/*
 * Keeps one process-wide flag, false at start, behind setter and getter.
 */
#include "ui/Flashing.h"

namespace {
bool g_reduced = false;
}

void setFlashingReduced(bool reduced) { g_reduced = reduced; }
bool isFlashingReduced() { return g_reduced; }
