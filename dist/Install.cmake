# Installing the game as a Linux desktop game: `cmake --install` (and `make install PREFIX=...`)
# and the Debian package (`make package`, through CPack; included from the top CMakeLists.txt,
# where CPack must be included). The executable goes to bin/, the content with its synthesised
# sound clips to share/streetline/ (where the installed executable looks, beside itself:
# engine/Paths.cpp), the desktop entry, icons, AppStream metadata and the manual page to where a
# desktop and man(1) find them.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(STREETLINE_APP_ID "org.streetline.Streetline")
# AppStream lists screenshots by web address: where docs/screenshots are published.
set(STREETLINE_SCREENSHOT_URL "https://streetline.invalid/screenshots" CACHE STRING
  "The web folder holding docs/screenshots, named in the AppStream metadata")

# The application icon in every size of the icon theme, drawn by the icon generator.
set(icons "${CMAKE_BINARY_DIR}/icons")
add_custom_command(OUTPUT "${icons}/.stamp"
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/make_icons.py" --app-icon "${icons}" "${STREETLINE_APP_ID}"
  COMMAND ${CMAKE_COMMAND} -E touch "${icons}/.stamp"
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/make_icons.py"
  COMMENT "Drawing the application icon")

# The manual page, from the command's own help text.
set(manual "${CMAKE_BINARY_DIR}/man/streetline.6")
add_custom_command(OUTPUT "${manual}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/man"
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/make_manpage.py" $<TARGET_FILE:streetline>
    "${manual}" "${PROJECT_VERSION}" "${STREETLINE_RELEASE_DATE}"
  DEPENDS streetline "${CMAKE_SOURCE_DIR}/tools/make_manpage.py"
  COMMENT "Writing the manual page from streetline --help")
add_custom_target(streetline_install_files ALL DEPENDS "${icons}/.stamp" "${manual}")

set(metainfo "${CMAKE_BINARY_DIR}/dist/${STREETLINE_APP_ID}.metainfo.xml")
configure_file("${CMAKE_SOURCE_DIR}/dist/${STREETLINE_APP_ID}.metainfo.xml.in" "${metainfo}" @ONLY)

install(TARGETS streetline RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/content/" DESTINATION "${STREETLINE_INSTALL_DATADIR}")
install(DIRECTORY "${CMAKE_BINARY_DIR}/models/" DESTINATION "${STREETLINE_INSTALL_DATADIR}/models"
  FILES_MATCHING PATTERN "*.glb")
if(STREETLINE_HAS_DESKTOP)
  install(DIRECTORY "${CMAKE_BINARY_DIR}/audio/" DESTINATION "${STREETLINE_INSTALL_DATADIR}/audio"
    FILES_MATCHING PATTERN "*.wav")
endif()
install(FILES "${CMAKE_SOURCE_DIR}/dist/${STREETLINE_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(DIRECTORY "${icons}/" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor" PATTERN ".stamp" EXCLUDE)
install(FILES "${metainfo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${manual}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${CMAKE_SOURCE_DIR}/README.md" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/docs/screenshots" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The Debian package: dependencies from the shared libraries the executable links (dpkg-shlibdeps),
# plus the font the window draws its text with; the installed size is counted by CPack. The
# description's first line is the summary.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME streetline)
set(CPACK_PACKAGE_VENDOR "Streetline developers")
set(CPACK_PACKAGE_CONTACT "Streetline developers <developers@streetline.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D action game: crime missions in a city and races")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Two games on one home screen: a crime-mission game in a city, on foot and in
cars, with phone-call briefings, chases, four guns, a weapon store, outfits and
a mini-map; and a racing game with a garage of five vehicles, levels against a
clock and track races with laps and trophies. It plays in a window with the
keyboard, the mouse or a gamepad, or headless for scripted runs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# OpenGL is opened at run time (not linked): needed for the window only.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
