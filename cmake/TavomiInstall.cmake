# Installing like a desktop program: the launcher in bin/, its generated data in share/tavomi/,
# a menu entry and the icon in the freedesktop places; CPack makes a .deb of the same tree.
include_guard(GLOBAL)
include(GNUInstallDirs)

install(TARGETS tavomi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_BINARY_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/tavomi)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/tavomi.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavomi)
set(CPACK_PACKAGE_VENDOR "Tavomi developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Reaction game: the right key knocks the enemy out")
set(CPACK_PACKAGE_DESCRIPTION "Prompts of key icons appear, every key press sends an enemy at the \
fighter: right keys knock enemies out, wrong or late keys cost lives. Runs earn coins that break \
doors to win new fighters.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tavomi developers")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The runtime libraries (SDL2 and its image, font and mixer parts, minizip, tinyxml2, fontconfig)
# are read off the launcher by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
