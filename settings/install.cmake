# Where an installed game sits, relative to the prefix, as Debian places games.
set(TAVOMI_INSTALL_BINDIR "games" CACHE STRING "The launcher's folder under the install prefix")
set(TAVOMI_INSTALL_DATADIR "share/games/tavomi" CACHE STRING "The game data's folder under the install prefix")
