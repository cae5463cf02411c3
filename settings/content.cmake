# Content settings: music file names, the credit texts and how the resource archive is packed.
# Every value can be overridden at configure time with -DNAME=value (lists with ";").

# File names of the four background tracks inside TavomiData/bgm/.
set(TAVOMI_MUSIC_TITLE "title_theme.mp3" CACHE STRING "Title and credits music, in TavomiData/bgm/")
set(TAVOMI_MUSIC_SELECT "pick_fighter.mp3" CACHE STRING "Character and level select music, in TavomiData/bgm/")
set(TAVOMI_MUSIC_PLAY "rapid_reflex.mp3" CACHE STRING "Battle music, in TavomiData/bgm/")
set(TAVOMI_MUSIC_DOOR "behind_the_door.mp3" CACHE STRING "Door scene music, in TavomiData/bgm/")

# The seven lines that roll at the bottom of the title: a notice for the maker, three music
# credits, two programming credits and one graphics credit ("role: name"). The title shows them
# 6 units high on a screen 120 to 140 wide: about 28 characters fit.
set(TAVOMI_TEXTROLLS
    "(c) Pellaro - Tavomi team"
    "Music: Tavomi team"
    "Synth: Tavomi assetgen"
    "MP3 encoder: LAME"
    "Code: Tavomi team"
    "Engine: SDL2 and minizip"
    "Graphics: Tavomi team"
    CACHE STRING "Title text roll, 7 lines")

# The sixteen lines of the credits screen, in screen order: heading, "Musics:", then title and
# "by:   composer" for the title, select, battle and door tracks, the source note (the music is
# made in code, so the note names the fonts, the one thing not made here), the programming
# heading and two names, the graphics heading and one name.
set(TAVOMI_CREDIT_LINES
    "Credits"
    "Musics:"
    "Tavomi Theme"
    "by:   Tavomi team"
    "Pick Your Fighter"
    "by:   Tavomi team"
    "Rapid Reflex"
    "by:   Tavomi team"
    "Behind the Door"
    "by:   Tavomi team"
    "(fonts: DejaVu, Droid, Nanum, Loma)"
    "Programed by:"
    "Tavomi team"
    "SDL2, minizip, LAME"
    "Graphics by:"
    "Tavomi team"
    CACHE STRING "Credits screen, 16 lines")

# Resources.zip: deflate level of its members (0 stores them), and data-tree paths (shell
# patterns, e.g. "Data/fonts/*.txt") that stay loose only and are left out of the archive.
set(TAVOMI_ARCHIVE_COMPRESSION_LEVEL "9" CACHE STRING "Deflate level 0..9 of the archive members")
set(TAVOMI_ARCHIVE_EXCLUDE "" CACHE STRING "Data-tree path patterns kept out of Resources.zip")
