/*
 * Defines the shared names under which sounds, sprite sheets and frames are looked up. The
 * header's extern declarations give these const pointers external linkage; without that include
 * they would be private to this file.
 */
#include "app/Assets.h"

#include "content_settings.h"

// Track file names and credit texts are content settings.
const char* const music_title = TAVOMI_CONTENT_MUSIC_TITLE;
const char* const music_select = TAVOMI_CONTENT_MUSIC_SELECT;
const char* const music_play = TAVOMI_CONTENT_MUSIC_PLAY;
const char* const music_door = TAVOMI_CONTENT_MUSIC_DOOR;

const char* const sfx_click = "TavomiData/sfx/A1_04072(tick)_click.mp3";
const char* const sfx_hit[2] = {"TavomiData/sfx/hit2.mp3", "TavomiData/sfx/hit3.mp3"};
const char* const sfx_die = "TavomiData/sfx/sfx005(fail)_pdie.mp3";
const char* const sfx_rage = "TavomiData/sfx/rage.mp3";
const char* const sfx_doorhit = "TavomiData/sfx/A1_08155(collaspe)_hitdoor.mp3";
const char* const sfx_doorbreak = "TavomiData/sfx/boom A1_05103_doorbrk.mp3";

const char* const tpnametitle = "TavomiData/rxn_title.plist";
const char* const tpnamechar = "TavomiData/rxnchar.plist";
const char* const tpnameui = "TavomiData/rxn_ui.plist";
const char* const tpnameui2 = "TavomiData/rxnui2.plist";

const char* const rageframes[3] = {"rage_1.png", "rage_2.png", "rage_3.png"};

// #n turns the bare number into text and the neighbouring literals join, so 5 gives "p_5_1.png" to
// "p_5_3.png".
#define TAVOMI_FIGHTER(n) {"p_" #n "_1.png", "p_" #n "_2.png", "p_" #n "_3.png"}
// Rows count from 0 but picture names from 1: character 4, hurt, is charframess[4][2],
// "p_5_3.png".
const char* const charframess[16][3] = {
    TAVOMI_FIGHTER(1),  TAVOMI_FIGHTER(2),  TAVOMI_FIGHTER(3),  TAVOMI_FIGHTER(4),
    TAVOMI_FIGHTER(5),  TAVOMI_FIGHTER(6),  TAVOMI_FIGHTER(7),  TAVOMI_FIGHTER(8),
    TAVOMI_FIGHTER(9),  TAVOMI_FIGHTER(10), TAVOMI_FIGHTER(11), TAVOMI_FIGHTER(12),
    TAVOMI_FIGHTER(13), TAVOMI_FIGHTER(14), TAVOMI_FIGHTER(15), TAVOMI_FIGHTER(16),
};
#undef TAVOMI_FIGHTER

// A setting with fewer than seven entries would leave null pointers at the end; one with more
// would not compile.
const char* const textrolls[7] = TAVOMI_CONTENT_TEXTROLLS;
