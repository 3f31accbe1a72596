# What `make install` puts on a Linux desktop, and the Debian package CPack makes of the same.
# Included by the top-level CMakeLists.txt after the zek target.
include(GNUInstallDirs)

set(ZEK_APP_ID org.zek_trainer.zek)
set(ZEK_PACKAGING ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
# The web page, installed when it has been built (make web builds it there).
set(ZEK_WEB_SITE ${CMAKE_CURRENT_SOURCE_DIR}/build-web/site CACHE PATH "The built web page to install under share/zek/web")

# The program and its modules (the window, the classroom) are installed beside their targets (CMakeLists.txt).

# The menu entry offers the installed exercises: its Exec names their folder
# under the prefix the install is made for (cmake --install --prefix may
# change it after the build), so it is written out at install time.
set(ZEK_DESKTOP_FILE ${CMAKE_CURRENT_BINARY_DIR}/packaging/${ZEK_APP_ID}.desktop)
install(CODE "
  set(ZEK_EXERCISES \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zek/exercises\")
  configure_file(\"${ZEK_PACKAGING}/${ZEK_APP_ID}.desktop.in\" \"${ZEK_DESKTOP_FILE}\" @ONLY)
")
install(FILES ${ZEK_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Recordings open in the replay: a hidden entry for the file manager, and their MIME type.
install(FILES ${ZEK_PACKAGING}/${ZEK_APP_ID}.replay.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZEK_PACKAGING}/${ZEK_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${ZEK_APP_ID}.xml)
# The exercises an instructor can start from, offered by the menu entry.
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zek/exercises FILES_MATCHING PATTERN "*.toml")
install(FILES ${ZEK_PACKAGING}/${ZEK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The man page gzipped, as Debian installs man pages (-n: no name or time in it,
# so every build gives the same bytes).
find_program(ZEK_GZIP gzip REQUIRED)
set(ZEK_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/packaging/zek.6.gz)
add_custom_command(OUTPUT ${ZEK_MAN_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
  COMMAND ${ZEK_GZIP} -9 -n -c ${ZEK_PACKAGING}/zek.6 > ${ZEK_MAN_PAGE}
  DEPENDS ${ZEK_PACKAGING}/zek.6
  COMMENT "Compressing the man page")
add_custom_target(zek_man_page ALL DEPENDS ${ZEK_MAN_PAGE})
install(FILES ${ZEK_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The licences in Debian's machine-readable form, where Debian looks for them.
install(FILES ${ZEK_PACKAGING}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES LICENSE assets/terminus-font-LICENSE.txt README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The web page, without zek-test.js and zek-test.wasm (the browser checks' build of the program).
install(DIRECTORY ${ZEK_WEB_SITE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zek/web OPTIONAL
        PATTERN "zek-test.*" EXCLUDE)

# The icon: the SVG as drawn, and PNG sizes rendered for menus that want bitmaps.
install(FILES ${ZEK_PACKAGING}/zek.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(ZEK_RSVG_CONVERT rsvg-convert)
if(NOT ZEK_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert is missing (librsvg2-bin); run: bash tools/deps.sh run")
endif()
set(ZEK_ICON_PNGS)
foreach(size 16 24 32 48 64 128 256)
  set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/zek.png)
  # The small sizes have drawings of their own, on whole pixels: the big one
  # scaled down to them would be a grey blur.
  set(drawing ${ZEK_PACKAGING}/zek.svg)
  if(EXISTS ${ZEK_PACKAGING}/icons/zek-${size}.svg)
    set(drawing ${ZEK_PACKAGING}/icons/zek-${size}.svg)
  endif()
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
    COMMAND ${ZEK_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${drawing}
    DEPENDS ${drawing}
    COMMENT "Rendering the ${size}x${size} icon")
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  list(APPEND ZEK_ICON_PNGS ${png})
endforeach()
add_custom_target(zek_icons ALL DEPENDS ${ZEK_ICON_PNGS})

# make deb: a Debian package of everything above, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the ZEK developers")
set(CPACK_PACKAGE_CONTACT "the ZEK developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fix-to-fix procedures trainer for instrument navigation in the T-38")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "ZEK is a procedures trainer for instrument navigation in the T-38 jet trainer.\n"
    "The student flies from a radial and DME of a TACAN station to a fix on another\n"
    "radial and DME, steering only by the heading-up navigation display, in a\n"
    "desktop window; a headless front end runs key scripts and writes pictures.")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The libraries the program links, as dpkg-shlibdeps finds them
# (libc, libstdc++, SDL2, libpng, Xlib); dpkg-dev provides dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
