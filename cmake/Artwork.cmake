# Built-in pictures: every art/<name>.svg is rendered at its own size to <name>.png by
# rsvg-convert, and the PNG bytes are compiled into the vonkel_artwork library, so the
# program shows its pictures whatever its working folder. The text fonts are compiled in the
# same way, so that text needs no font file on the machine that runs the program.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# The embedder runs during the build, so it is built for the build machine: with the target
# compiler normally, with the build machine's own compiler when cross-compiling.
set(EMBED_SOURCE ${CMAKE_SOURCE_DIR}/tools/embed/embed_artwork.cpp)
if(CMAKE_CROSSCOMPILING)
  find_program(HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(EMBED_ARTWORK ${CMAKE_BINARY_DIR}/host/embed_artwork)
  add_custom_command(OUTPUT ${EMBED_ARTWORK}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${HOST_CXX} -std=c++20 -O2 -Wall -Wextra -Werror -o ${EMBED_ARTWORK} ${EMBED_SOURCE}
    DEPENDS ${EMBED_SOURCE}
    COMMENT "Building the embedder for the build machine")
  add_custom_target(embed_artwork DEPENDS ${EMBED_ARTWORK})
else()
  add_executable(embed_artwork ${EMBED_SOURCE})
  set(EMBED_ARTWORK $<TARGET_FILE:embed_artwork>)
endif()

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
  COMMAND ${EMBED_ARTWORK} ${ARTWORK_CPP} ${ARTWORK_PNGS}
  DEPENDS embed_artwork ${EMBED_ARTWORK} ${ARTWORK_PNGS}
  COMMENT "Embedding artwork")

# Liberation Sans (SIL Open Font License, which allows embedding), from fonts-liberation2.
set(FONT_FILES)
foreach(face Regular Bold)
  find_file(FONT_FILE_${face} LiberationSans-${face}.ttf
    PATHS /usr/share/fonts/truetype/liberation2 /usr/share/fonts/truetype/liberation
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  list(APPEND FONT_FILES ${FONT_FILE_${face}})
endforeach()
set(FONT_CPP ${CMAKE_BINARY_DIR}/art/font_data.cpp)
add_custom_command(OUTPUT ${FONT_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/art
  COMMAND ${EMBED_ARTWORK} --header ui/font.h --function FontFile ${FONT_CPP} ${FONT_FILES}
  DEPENDS embed_artwork ${EMBED_ARTWORK} ${FONT_FILES}
  COMMENT "Embedding fonts")

add_library(vonkel_artwork STATIC ${ARTWORK_CPP} ${FONT_CPP})
target_include_directories(vonkel_artwork PUBLIC ${CMAKE_SOURCE_DIR}/src)
