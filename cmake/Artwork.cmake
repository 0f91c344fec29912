# Built-in pictures: every art/<name>.svg is rendered at its own size to <name>.png by
# rsvg-convert, and the PNG bytes are compiled into the vonkel_artwork library, so the
# program shows its pictures whatever its working folder.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

add_executable(embed_artwork tools/embed/embed_artwork.cpp)

file(GLOB ARTWORK_SVGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/art/*.svg)
set(ARTWORK_PNGS)
foreach(svg ${ARTWORK_SVGS})
  get_filename_component(stem ${svg} NAME_WE)
  set(png ${CMAKE_BINARY_DIR}/art/${stem}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/art
    COMMAND ${RSVG_CONVERT} --format=png --output=${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rendering artwork ${stem}")
  list(APPEND ARTWORK_PNGS ${png})
endforeach()

set(ARTWORK_CPP ${CMAKE_BINARY_DIR}/art/artwork_data.cpp)
add_custom_command(OUTPUT ${ARTWORK_CPP}
  COMMAND embed_artwork ${ARTWORK_CPP} ${ARTWORK_PNGS}
  DEPENDS embed_artwork ${ARTWORK_PNGS}
  COMMENT "Embedding artwork")
add_library(vonkel_artwork STATIC ${ARTWORK_CPP})
target_include_directories(vonkel_artwork PUBLIC ${CMAKE_SOURCE_DIR}/src)
