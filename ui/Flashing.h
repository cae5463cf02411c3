// Reduced flashing: the player's choice (made in the shell's pause) that the game shows what
// would flash as a steady show of the same length. Off unless the player turns it on.
#pragma once

void setFlashingReduced(bool reduced);
bool isFlashingReduced();
