# Installing on Linux and the Debian package: the programs, a desktop entry with its icons, the
# demo package with its stand-in activities, and the shared folder of the learner register.
# `cmake --install` honours DESTDIR; `cpack -G DEB` (or the `package` target) makes the .deb.
include(GNUInstallDirs)

option(VONKEL_INSTALL_DEMO "Generate the demo package during the build and install it" ON)

set(VONKEL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging/linux)
set(VONKEL_DEMO_DESTINATION ${CMAKE_INSTALL_DATADIR}/vonkel/demo)
set(VONKEL_STANDIN_DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/vonkel)
# The menu reads this fixed path whatever the prefix (unless ALLUSERSPROFILE says otherwise).
set(VONKEL_REGISTER_FOLDER /var/lib/vonkel)

# Programs. vonkel-register installs itself from its own folder.
install(TARGETS vonkel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The launcher finds the demo package relative to itself, so only relative folders are used.
file(RELATIVE_PATH VONKEL_DEMO_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${VONKEL_DEMO_DESTINATION})
configure_file(${VONKEL_PACKAGING_DIR}/vonkel-start.in ${CMAKE_BINARY_DIR}/packaging/vonkel-start
  @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/vonkel-start DESTINATION ${CMAKE_INSTALL_BINDIR})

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
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found (package dpkg-dev): the .deb lists no libraries")
endif()
# The music is played with this SoundFont, read at run time; the volume button starts pavucontrol.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "timgm6mb-soundfont")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pavucontrol")
# A package's activity programs made for Windows are started through Wine.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${VONKEL_PACKAGING_DIR}/postinst ${VONKEL_PACKAGING_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
