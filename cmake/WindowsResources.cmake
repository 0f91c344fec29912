# The Windows program's resources: its icon (rendered from art/app_icon.svg at the sizes
# Explorer shows), version information and application manifest, compiled by windres.
enable_language(RC)
find_program(VONKEL_MAGICK NAMES convert REQUIRED)

set(VONKEL_WINDOWS_RESOURCES ${CMAKE_BINARY_DIR}/packaging/windows)
set(VONKEL_WINDOWS_ICON ${VONKEL_WINDOWS_RESOURCES}/vonkel.ico)
set(VONKEL_WINDOWS_MANIFEST ${VONKEL_WINDOWS_RESOURCES}/vonkel.manifest)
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

configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/vonkel.manifest.in ${VONKEL_WINDOWS_MANIFEST}
  @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/vonkel.rc.in
  ${VONKEL_WINDOWS_RESOURCES}/vonkel.rc @ONLY)
set_source_files_properties(${VONKEL_WINDOWS_RESOURCES}/vonkel.rc PROPERTIES
  OBJECT_DEPENDS "${VONKEL_WINDOWS_ICON};${VONKEL_WINDOWS_MANIFEST}")
target_sources(vonkel PRIVATE ${VONKEL_WINDOWS_RESOURCES}/vonkel.rc)
