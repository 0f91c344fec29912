# The Windows programs' resources: the icon (rendered from art/app_icon.svg at the sizes
# Explorer shows), version information and application manifest, compiled by windres.
# Every shipped program gets them through vonkel_windows_resources(TARGET DESCRIPTION).
enable_language(RC)
find_program(VONKEL_MAGICK NAMES convert REQUIRED)

set(VONKEL_WINDOWS_RESOURCES ${CMAKE_BINARY_DIR}/packaging/windows)
set(VONKEL_WINDOWS_ICON ${VONKEL_WINDOWS_RESOURCES}/vonkel.ico)
set(icon_pngs)
foreach(size 16 24 32 48 64 256)
  set(png ${VONKEL_WINDOWS_RESOURCES}/icon-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VONKEL_WINDOWS_RESOURCES}
    COMMAND ${RSVG_CONVERT} --format=png --width=${size} --height=${size} --output=${png}
      ${CMAKE_SOURCE_DIR}/art/app_icon.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/art/app_icon.svg
    COMMENT "Rendering the Windows icon at ${size}x${size}")
  list(APPEND icon_pngs ${png})
endforeach()
# No time stamps or other metadata, so that the same picture gives the same bytes.
add_custom_command(OUTPUT ${VONKEL_WINDOWS_ICON}
  COMMAND ${VONKEL_MAGICK} ${icon_pngs} -strip ${VONKEL_WINDOWS_ICON}
  DEPENDS ${icon_pngs}
  COMMENT "Making the Windows icon")
# Programs in other folders know the icon's rule only through this target.
add_custom_target(vonkel_windows_icon DEPENDS ${VONKEL_WINDOWS_ICON})

# Gives TARGET the icon, a manifest naming it Vonkel.IDENTITY, and version information that
# describes it as DESCRIPTION.
function(vonkel_windows_resources target identity description)
  set(VONKEL_RC_DESCRIPTION "${description}")
  set(VONKEL_RC_NAME ${target})
  set(VONKEL_RC_IDENTITY ${identity})
  set(VONKEL_WINDOWS_MANIFEST ${VONKEL_WINDOWS_RESOURCES}/${target}.manifest)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/vonkel.manifest.in
    ${VONKEL_WINDOWS_MANIFEST} @ONLY)
  set(rc ${VONKEL_WINDOWS_RESOURCES}/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/vonkel.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} PROPERTIES
    OBJECT_DEPENDS "${VONKEL_WINDOWS_ICON};${VONKEL_WINDOWS_MANIFEST}")
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} vonkel_windows_icon)
endfunction()

vonkel_windows_resources(vonkel Menu "Vonkel Gr 0-1")
