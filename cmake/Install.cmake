# Installing on Linux and the Debian package: the programs, a desktop entry with its icons, a
# desktop session of its own, manual pages, licences, the demo package with its stand-in
# activities, and the shared folder of the learner register.
# `cmake --install` honours DESTDIR; debian/ builds the Debian package from it with debhelper
# (packaging/linux/build-deb.sh runs dpkg-buildpackage).
include(GNUInstallDirs)

option(VONKEL_INSTALL_DEMO "Generate the demo package during the build and install it" ON)
# debhelper installs the licences, the changelog and the lintian overrides itself, from debian/.
option(VONKEL_DEBHELPER "Leave to debhelper what it installs from debian/" OFF)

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
# prefix is only known when installing (`--prefix` may change it), so the entry is written then.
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
# The same session inside the cage kiosk compositor, for Wayland display managers. Its entry
# has a name of its own: display managers that list both kinds show one entry per file name.
configure_file(${VONKEL_PACKAGING_DIR}/vonkel-wayland-session.in
  ${VONKEL_GENERATED}/vonkel-wayland-session @ONLY)
install(PROGRAMS ${VONKEL_GENERATED}/vonkel-wayland-session
  DESTINATION ${VONKEL_LIBEXEC_DESTINATION})
install(CODE "
  file(READ \"${VONKEL_PACKAGING_DIR}/vonkel-wayland-session.desktop.in\" entry)
  string(REPLACE \"@VONKEL_WAYLAND_SESSION_PATH@\"
    \"\${CMAKE_INSTALL_PREFIX}/${VONKEL_LIBEXEC_DESTINATION}/vonkel-wayland-session\" entry
    \"\${entry}\")
  file(WRITE \"${VONKEL_GENERATED}/wayland-session/vonkel-wayland.desktop\" \"\${entry}\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/wayland-sessions\"
    TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
    FILES \"${VONKEL_GENERATED}/wayland-session/vonkel-wayland.desktop\")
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
set(VONKEL_CHANGELOG ${CMAKE_SOURCE_DIR}/debian/changelog)
file(STRINGS ${VONKEL_CHANGELOG} VONKEL_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT VONKEL_CHANGELOG_TOP MATCHES "^vonkel \\(${PROJECT_VERSION}-[0-9]+\\) ")
  message(FATAL_ERROR "debian/changelog starts with '${VONKEL_CHANGELOG_TOP}', not with an "
    "entry for ${PROJECT_VERSION}")
endif()
set(VONKEL_COMPRESSED_DOCS)
set(VONKEL_COMPRESSED_SOURCES)
foreach(page ${VONKEL_MAN_PAGES})
  list(APPEND VONKEL_COMPRESSED_SOURCES ${VONKEL_GENERATED}/man/${page})
endforeach()
if(NOT VONKEL_DEBHELPER)
  configure_file(${VONKEL_CHANGELOG} ${VONKEL_GENERATED}/changelog.Debian COPYONLY)
  list(APPEND VONKEL_COMPRESSED_SOURCES ${VONKEL_GENERATED}/changelog.Debian)
endif()
foreach(source ${VONKEL_COMPRESSED_SOURCES})
  get_filename_component(file ${source} NAME)
  add_custom_command(OUTPUT ${source}.gz
    COMMAND gzip -9nkf ${source}
    DEPENDS ${source}
    COMMENT "Compressing ${file}")
  list(APPEND VONKEL_COMPRESSED_DOCS ${source}.gz)
endforeach()
add_custom_target(vonkel_docs ALL DEPENDS ${VONKEL_COMPRESSED_DOCS})
if(NOT VONKEL_DEBHELPER)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${VONKEL_GENERATED}/changelog.Debian.gz
    DESTINATION ${VONKEL_DOC_DESTINATION})
endif()
configure_file(${VONKEL_PACKAGING_DIR}/vonkel.metainfo.xml.in
  ${VONKEL_GENERATED}/${VONKEL_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${VONKEL_GENERATED}/${VONKEL_APPSTREAM_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The administrator's configuration, every setting commented out at its default, where the
# menu reads it: the full sysconfdir (/etc for the prefix /usr), not moved by a later --prefix.
# dh_installdeb marks it a conffile in the .deb, so that upgrades keep the school's changes.
get_filename_component(VONKEL_SETTINGS_FOLDER ${VONKEL_SETTINGS_FILE} DIRECTORY)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vonkel.conf DESTINATION ${VONKEL_SETTINGS_FOLDER})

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

# The demo package, generated into the build tree, and the stand-in program at its activity and
# report paths: linked there when installing, by a script that leaves a program the school put
# at such a path alone (the Debian package runs it from its maintainer scripts).
if(VONKEL_INSTALL_DEMO AND TARGET vonkel-standin)
  install(TARGETS vonkel-standin RUNTIME DESTINATION ${VONKEL_STANDIN_DESTINATION})
  vonkel_relative_path(VONKEL_DEMO_FROM_LIBEXEC ${VONKEL_LIBEXEC_DESTINATION}
    ${VONKEL_DEMO_DESTINATION})
  vonkel_relative_path(VONKEL_STANDIN_FROM_DEMO ${VONKEL_DEMO_DESTINATION}
    ${VONKEL_STANDIN_DESTINATION}/vonkel-standin)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/standin/install-standins.sh --list
    OUTPUT_VARIABLE VONKEL_STANDIN_PROGRAMS COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${VONKEL_STANDIN_PROGRAMS}" VONKEL_STANDIN_PROGRAMS)
  string(REPLACE "\n" " " VONKEL_STANDIN_PROGRAMS "${VONKEL_STANDIN_PROGRAMS}")
  configure_file(${VONKEL_PACKAGING_DIR}/demo-standins.in ${VONKEL_GENERATED}/demo-standins @ONLY)
  install(PROGRAMS ${VONKEL_GENERATED}/demo-standins DESTINATION ${VONKEL_LIBEXEC_DESTINATION})

  set(VONKEL_DEMO_DIR ${CMAKE_BINARY_DIR}/packaging/demo)
  set(VONKEL_DEMO_STAMP ${CMAKE_BINARY_DIR}/packaging/demo.stamp)
  file(GLOB_RECURSE VONKEL_DEMO_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/demo-package/*)
  add_custom_command(OUTPUT ${VONKEL_DEMO_STAMP}
    # Start empty, so nothing from an older layout is installed.
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${VONKEL_DEMO_DIR}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/demo-package/make-demo-package.sh ${VONKEL_DEMO_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${VONKEL_DEMO_STAMP}
    DEPENDS ${VONKEL_DEMO_SOURCES}
    COMMENT "Laying out the demo package")
  add_custom_target(vonkel_demo_package ALL DEPENDS ${VONKEL_DEMO_STAMP})
  install(DIRECTORY ${VONKEL_DEMO_DIR}/ DESTINATION ${VONKEL_DEMO_DESTINATION}
    USE_SOURCE_PERMISSIONS)
  if(NOT VONKEL_DEBHELPER)
    install(CODE "
      execute_process(COMMAND
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VONKEL_LIBEXEC_DESTINATION}/demo-standins\" add
        COMMAND_ERROR_IS_FATAL ANY)
    ")
  endif()
endif()

# The register folder lies outside the prefix. `cmake --install` makes it (under DESTDIR when
# set); the .deb leaves it to its postinst.
if(NOT VONKEL_DEBHELPER)
  install(CODE "
  set(folder \"\$ENV{DESTDIR}${VONKEL_REGISTER_FOLDER}\")
  message(STATUS \"Installing: \${folder} (mode 1777)\")
  execute_process(COMMAND install -d -m 1777 \${folder} RESULT_VARIABLE failed)
  if(failed)
    message(WARNING \"Could not make \${folder}; as root run:
  install -d -m 1777 ${VONKEL_REGISTER_FOLDER}\")
  endif()
  ")
endif()
