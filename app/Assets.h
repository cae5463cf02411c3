// The shared resource names of the game: music, effects, sprite sheets, the fighter and rage
// frames and the title's rolling credit lines. Scene-only image names
// stay with their scenes.
#pragma once

#include "app/Languages.h"   // per language: its column, flag and font

// Music, all in "TavomiData/bgm/".
extern const char* const music_title;
extern const char* const music_select;
extern const char* const music_play;
extern const char* const music_door;

// Effects.
extern const char* const sfx_click;
extern const char* const sfx_hit[2];
extern const char* const sfx_die;
extern const char* const sfx_rage;
extern const char* const sfx_doorhit;
extern const char* const sfx_doorbreak;

// Sprite sheets (property lists naming their textures).
extern const char* const tpnametitle;
extern const char* const tpnamechar;
extern const char* const tpnameui;
extern const char* const tpnameui2;

// Frames: the rage aura, and fighter c's three pictures (stand, strike, hurt) as row c.
extern const char* const rageframes[3];
extern const char* const charframess[16][3];

// The title's rolling credit lines.
extern const char* const textrolls[7];

