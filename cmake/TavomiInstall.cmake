# Installing as Debian installs a game: the launcher in games/, its data (the archive, once) in
# share/games/tavomi/, a menu entry, icons, AppStream metainfo, a manual page, the copyright and
# the changelog in their freedesktop and Debian places; CPack makes a .deb of the same tree.
include_guard(GLOBAL)

set(TAVOMI_PACKAGE_MAINTAINER "Tavomi developers <developers@tavomi.invalid>"
    CACHE STRING "The package's Maintainer: a name and an address in angle brackets")
set(TAVOMI_SCREENSHOT_URL "https://tavomi.invalid/screenshots"
    CACHE STRING "Where the screenshots the build makes (screenshots/*.png) are published")

set(_pkg ${CMAKE_BINARY_DIR}/packaging)
set(_doc share/doc/tavomi)

install(TARGETS tavomi RUNTIME DESTINATION ${TAVOMI_INSTALL_BINDIR})
# Everything in the loose tree is in the archive too, except what the archive settings keep out.
install(FILES ${TAVOMI_DATA_DIR}/Resources.zip DESTINATION ${TAVOMI_INSTALL_DATADIR})
foreach(pattern IN LISTS TAVOMI_ARCHIVE_EXCLUDE)
  install(CODE "
    file(GLOB_RECURSE _loose RELATIVE \"${TAVOMI_DATA_DIR}\" \"${TAVOMI_DATA_DIR}/${pattern}\")
    foreach(f IN LISTS _loose)
      get_filename_component(d \"\${f}\" DIRECTORY)
      file(INSTALL \"${TAVOMI_DATA_DIR}/\${f}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${TAVOMI_INSTALL_DATADIR}/\${d}\")
    endforeach()")
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/desktop/tavomi.desktop DESTINATION share/applications)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION share/icons)

# The copyright: the project's notice, then the full licence texts of the fonts it ships.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE _copyright)
foreach(licence TAVOMI_LICENCE_DEJAVU_CORE TAVOMI_LICENCE_DROID_FALLBACK TAVOMI_LICENCE_NANUM
                TAVOMI_LICENCE_TLWG_LOMA_TTF)
  file(READ ${${licence}} _text)
  string(APPEND _copyright "\n-- ${${licence}}\n\n${_text}")
endforeach()
file(WRITE ${_pkg}/copyright "${_copyright}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${_pkg}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/tavomi.6 ${_pkg}/tavomi.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/tavomi.metainfo.xml ${_pkg}/tavomi.metainfo.xml @ONLY)

# Debian wants the manual and the changelog compressed, reproducibly (no name, no time).
find_program(TAVOMI_GZIP gzip REQUIRED)
foreach(f changelog tavomi.6)
  add_custom_command(OUTPUT ${_pkg}/${f}.gz
                     COMMAND ${TAVOMI_GZIP} -9nc ${_pkg}/${f} > ${_pkg}/${f}.gz
                     DEPENDS ${_pkg}/${f} VERBATIM)
endforeach()

# The metainfo's screenshots, made by the launcher itself on the generated data.
set(_shots ${CMAKE_BINARY_DIR}/screenshots)
file(MAKE_DIRECTORY ${_shots})
add_custom_command(OUTPUT ${_shots}/title.png ${_shots}/play.png
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${_shots}/user
                   COMMAND $<TARGET_FILE:tavomi> --headless --size 720 1280 --data ${TAVOMI_DATA_DIR}
                           --user-dir ${_shots}/user --script ${CMAKE_SOURCE_DIR}/packaging/screenshots.txt
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${_shots}/user
                   WORKING_DIRECTORY ${_shots}
                   DEPENDS tavomi assets ${CMAKE_SOURCE_DIR}/packaging/screenshots.txt VERBATIM)
add_custom_target(package_files ALL DEPENDS ${_pkg}/changelog.gz ${_pkg}/tavomi.6.gz ${_shots}/title.png)

install(FILES ${_pkg}/tavomi.metainfo.xml DESTINATION share/metainfo)
install(FILES ${_pkg}/tavomi.6.gz DESTINATION share/man/man6)
install(FILES ${_pkg}/copyright ${_pkg}/changelog.gz DESTINATION ${_doc})
install(FILES ${_shots}/title.png ${_shots}/play.png DESTINATION ${_doc}/screenshots)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavomi)
set(CPACK_PACKAGE_VENDOR "Tavomi developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reaction game: the right key knocks the enemy out")
set(CPACK_PACKAGE_DESCRIPTION "Prompts of key icons appear, and every key press sends an enemy at\n\
the fighter: right keys knock enemies out, wrong or late keys cost lives.\n\
Runs earn coins that break doors to win new fighters. Played with the\n\
mouse, the keyboard or a gamepad, in six languages.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVOMI_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The runtime libraries (SDL2 and its image, font and mixer parts, minizip, tinyxml2, fontconfig)
# are read off the launcher by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
