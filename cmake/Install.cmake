# Installing on Linux and the Debian package: the programs, a desktop entry with its icons, a
# desktop session of its own, manual pages, licences, the demo package with its stand-in
# activities, and the shared folder of the learner register.
# `cmake --install` honours DESTDIR; `cpack -G DEB` (or the `package` target) makes the .deb,
# packaging/linux/build-deb.sh does so with Debian's hardening flags.
include(GNUInstallDirs)

option(VONKEL_INSTALL_DEMO "Generate the demo package during the build and install it" ON)

set(VONKEL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging/linux)
set(VONKEL_DEMO_DESTINATION ${CMAKE_INSTALL_DATADIR}/vonkel/demo)
# The menu itself, the stand-in and the session script are started by other programs, never
# typed: they stay out of PATH.
set(VONKEL_LIBEXEC_DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/vonkel)
set(VONKEL_STANDIN_DESTINATION ${VONKEL_LIBEXEC_DESTINATION})
set(VONKEL_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vonkel)
set(VONKEL_APPSTREAM_ID za.vonkel.menu)
# The menu reads this fixed path whatever the prefix (unless ALLUSERSPROFILE says otherwise).
set(VONKEL_REGISTER_FOLDER /var/lib/vonkel)
set(VONKEL_GENERATED ${CMAKE_BINARY_DIR}/packaging)

# Programs. vonkel-register installs itself from its own folder.
install(TARGETS vonkel RUNTIME DESTINATION ${VONKEL_LIBEXEC_DESTINATION})

# The scripts find the menu and the demo package relative to themselves, so only relative
# folders are used and an installation may be moved as a whole.
function(vonkel_relative_path variable from to)
  file(RELATIVE_PATH path ${CMAKE_INSTALL_PREFIX}/${from} ${CMAKE_INSTALL_PREFIX}/${to})
  set(${variable} ${path} PARENT_SCOPE)
endfunction()
vonkel_relative_path(VONKEL_DEMO_FROM_BINDIR ${CMAKE_INSTALL_BINDIR} ${VONKEL_DEMO_DESTINATION})
vonkel_relative_path(VONKEL_MENU_FROM_BINDIR ${CMAKE_INSTALL_BINDIR}
  ${VONKEL_LIBEXEC_DESTINATION}/vonkel)
vonkel_relative_path(VONKEL_BINDIR_FROM_SESSION ${VONKEL_LIBEXEC_DESTINATION}
  ${CMAKE_INSTALL_BINDIR})
vonkel_relative_path(VONKEL_DATA_FROM_SESSION ${VONKEL_LIBEXEC_DESTINATION}
  ${CMAKE_INSTALL_DATADIR}/vonkel)
configure_file(${VONKEL_PACKAGING_DIR}/vonkel-start.in ${VONKEL_GENERATED}/vonkel-start @ONLY)
install(PROGRAMS ${VONKEL_GENERATED}/vonkel-start DESTINATION ${CMAKE_INSTALL_BINDIR})

# The desktop session: the script beside the menu, its window manager's settings, and the
# session entry, which names the script by its full path as display managers want it. The
# prefix is only known when installing (cpack installs under /usr), so the entry is written then.
configure_file(${VONKEL_PACKAGING_DIR}/vonkel-session.in ${VONKEL_GENERATED}/vonkel-session @ONLY)
install(PROGRAMS ${VONKEL_GENERATED}/vonkel-session DESTINATION ${VONKEL_LIBEXEC_DESTINATION})
install(FILES ${VONKEL_PACKAGING_DIR}/openbox-session.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/vonkel)
install(CODE "
  file(READ \"${VONKEL_PACKAGING_DIR}/vonkel-xsession.desktop.in\" entry)
  string(REPLACE \"@VONKEL_SESSION_PATH@\"
    \"\${CMAKE_INSTALL_PREFIX}/${VONKEL_LIBEXEC_DESTINATION}/vonkel-session\" entry \"\${entry}\")
  file(WRITE \"${VONKEL_GENERATED}/xsession/vonkel.desktop\" \"\${entry}\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/xsessions\"
    TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    FILES \"${VONKEL_GENERATED}/xsession/vonkel.desktop\")
")

# Manual pages, compressed as Debian wants them (no name or time stamp, so the bytes repeat),
# the licences and the changelog, and the AppStream description for software centres.
set(VONKEL_MAN_PAGES vonkel-start.1 vonkel-register.1 vonkel.7 vonkel.conf.5)
foreach(page ${VONKEL_MAN_PAGES})
  set(VERSION ${PROJECT_VERSION})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/man/${page} ${VONKEL_GENERATED}/man/${page} @ONLY)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  install(FILES ${VONKEL_GENERATED}/man/${page}.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
# The Debian changelog's newest entry must be this version.
set(VONKEL_DEBIAN_RELEASE 1)
file(STRINGS ${VONKEL_PACKAGING_DIR}/changelog VONKEL_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT VONKEL_CHANGELOG_TOP MATCHES "^vonkel \\(${PROJECT_VERSION}-${VONKEL_DEBIAN_RELEASE}\\) ")
  message(FATAL_ERROR "packaging/linux/changelog starts with '${VONKEL_CHANGELOG_TOP}', not with "
    "an entry for ${PROJECT_VERSION}-${VONKEL_DEBIAN_RELEASE}")
endif()
configure_file(${VONKEL_PACKAGING_DIR}/changelog ${VONKEL_GENERATED}/changelog.Debian COPYONLY)
set(VONKEL_COMPRESSED_DOCS)
foreach(file ${VONKEL_MAN_PAGES} changelog.Debian)
  if(file STREQUAL changelog.Debian)
    set(source ${VONKEL_GENERATED}/changelog.Debian)
  else()
    set(source ${VONKEL_GENERATED}/man/${file})
  endif()
  add_custom_command(OUTPUT ${source}.gz
    COMMAND gzip -9nkf ${source}
    DEPENDS ${source}
    COMMENT "Compressing ${file}")
  list(APPEND VONKEL_COMPRESSED_DOCS ${source}.gz)
endforeach()
add_custom_target(vonkel_docs ALL DEPENDS ${VONKEL_COMPRESSED_DOCS})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${VONKEL_GENERATED}/changelog.Debian.gz
  DESTINATION ${VONKEL_DOC_DESTINATION})
install(FILES ${VONKEL_PACKAGING_DIR}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vonkel)
configure_file(${VONKEL_PACKAGING_DIR}/vonkel.metainfo.xml.in
  ${VONKEL_GENERATED}/${VONKEL_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${VONKEL_GENERATED}/${VONKEL_APPSTREAM_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The administrator's configuration, every setting commented out at its default, where the
# menu reads it: the full sysconfdir (/etc for the prefix /usr), not moved by a later --prefix.
# The Debian package must mark it a conffile, so that upgrades keep the school's changes.
get_filename_component(VONKEL_SETTINGS_FOLDER ${VONKEL_SETTINGS_FILE} DIRECTORY)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vonkel.conf DESTINATION ${VONKEL_SETTINGS_FOLDER})
file(WRITE ${VONKEL_GENERATED}/conffiles "${VONKEL_SETTINGS_FILE}\n")

# Desktop entry and icons: PNGs rendered from the SVG at the usual sizes, and the SVG itself.
install(FILES ${VONKEL_PACKAGING_DIR}/vonkel.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(VONKEL_ICON_SVG ${CMAKE_SOURCE_DIR}/art/app_icon.svg)
set(VONKEL_ICON_PNGS)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/vonkel.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}
    COMMAND ${RSVG_CONVERT} --format=png --width=${size} --height=${size} --output=${png}
      ${VONKEL_ICON_SVG}
    DEPENDS ${VONKEL_ICON_SVG}
    COMMENT "Rendering the program icon at ${size}x${size}")
  list(APPEND VONKEL_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(vonkel_icons ALL DEPENDS ${VONKEL_ICON_PNGS})
install(FILES ${VONKEL_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME vonkel.svg)

# The demo package, generated into the build tree, and the stand-in program its links point to.
if(VONKEL_INSTALL_DEMO AND TARGET vonkel-standin)
  install(TARGETS vonkel-standin RUNTIME DESTINATION ${VONKEL_STANDIN_DESTINATION})
  file(RELATIVE_PATH VONKEL_STANDIN_FROM_PACKAGE ${CMAKE_INSTALL_PREFIX}/${VONKEL_DEMO_DESTINATION}
    ${CMAKE_INSTALL_PREFIX}/${VONKEL_STANDIN_DESTINATION}/vonkel-standin)

  set(VONKEL_DEMO_DIR ${CMAKE_BINARY_DIR}/packaging/demo)
  set(VONKEL_DEMO_STAMP ${CMAKE_BINARY_DIR}/packaging/demo.stamp)
  file(GLOB_RECURSE VONKEL_DEMO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/demo-package/*)
  add_custom_command(OUTPUT ${VONKEL_DEMO_STAMP}
    # Start empty, so nothing from an older layout is installed.
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${VONKEL_DEMO_DIR}
    COMMAND ${VONKEL_PACKAGING_DIR}/lay-out-demo.sh ${VONKEL_DEMO_DIR}
      $<TARGET_FILE:vonkel-standin> ${VONKEL_STANDIN_FROM_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -E touch ${VONKEL_DEMO_STAMP}
    DEPENDS ${VONKEL_DEMO_SOURCES} ${VONKEL_PACKAGING_DIR}/lay-out-demo.sh
      ${CMAKE_SOURCE_DIR}/tools/standin/install-standins.sh
    COMMENT "Laying out the demo package")
  add_custom_target(vonkel_demo_package ALL DEPENDS ${VONKEL_DEMO_STAMP})
  # The links need no particular build of the stand-in, only one to exist.
  add_dependencies(vonkel_demo_package vonkel-standin)
  install(DIRECTORY ${VONKEL_DEMO_DIR}/ DESTINATION ${VONKEL_DEMO_DESTINATION}
    USE_SOURCE_PERMISSIONS)
endif()

# The register folder lies outside the prefix. `cmake --install` makes it (under DESTDIR when
# set); the .deb leaves it to its postinst, so it is kept out of the package's component.
install(CODE "
  set(folder \"\$ENV{DESTDIR}${VONKEL_REGISTER_FOLDER}\")
  message(STATUS \"Installing: \${folder} (mode 1777)\")
  execute_process(COMMAND install -d -m 1777 \${folder} RESULT_VARIABLE failed)
  if(failed)
    message(WARNING \"Could not make \${folder}; as root run:
  install -d -m 1777 ${VONKEL_REGISTER_FOLDER}\")
  endif()
" COMPONENT register_folder)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vonkel)
set(CPACK_PACKAGE_VENDOR "Vonkel")
set(CPACK_PACKAGE_CONTACT "Vonkel developers <dev@vonkel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "picture menu of a bilingual learning package for grades 0 and 1")
# Read here rather than through CPACK_PACKAGE_DESCRIPTION_FILE, which CPack escapes as XML;
# CPack puts the summary above it. Verbatim keeps the quotes in the text.
file(READ ${VONKEL_PACKAGING_DIR}/description.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the default component: the register folder is made by the postinst.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};Unspecified;/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VONKEL_DEBIAN_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found (package dpkg-dev): the .deb lists no libraries")
endif()
# The music is played with this SoundFont, read at run time; the volume button starts pavucontrol.
# FluidSynth is loaded only when the music first plays, so dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libfluidsynth3, timgm6mb-soundfont")
# A message box for vonkel-start's errors; a window manager for the desktop session; Wine for
# a package's activity programs made for Windows.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pavucontrol, zenity | x11-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "openbox, wine")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${VONKEL_PACKAGING_DIR}/postinst ${VONKEL_PACKAGING_DIR}/postrm ${VONKEL_GENERATED}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# CPack counts each symbolic link at the size of the file it points to, so the 13 links of the
# demo package to the stand-in would count as 13 copies: the control file's Installed-Size is
# worked out again, as dpkg-gencontrol does, once the package is made.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebInstalledSize.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebStripComments.cmake)
set(CPACK_VONKEL_SET_INSTALLED_SIZE ${VONKEL_PACKAGING_DIR}/set-installed-size.sh)
include(CPack)
