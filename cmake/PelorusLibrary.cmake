# The layers of the code, lowest first, each a folder and a static library that links only the
# layers below it (README, Layout):
#   platform -> base -> graphics -> media, scenario -> screens -> interpreter -> frame (game)
#   installer (above graphics), tools (pelorus-data; above scenario)
#
# A target sees only the headers of its own layer and of the layers it links: each layer's folder
# is staged in the build tree as <build>/include/<layer>/<layer>, a link to the source folder, and
# that staging folder is the layer's public include directory. So #include "graphics/DIBImage.h"
# works wherever graphics is linked, and #include "screens/..." is not found from graphics/.
#
# Every target outside platform/ is compiled with cmake/PlatformPoison.h forced in, which turns
# calls of the platform libraries (SDL2, FreeType, fontconfig, iconv, pixman, FFmpeg, GTK) into
# compile errors. tests/layering_test.cpp checks the include lines of the whole tree against the
# same table.

# pelorus_stage(DIR OUT): stages folder DIR of the source tree; OUT is the staging folder to use as
# an include directory.
function(pelorus_stage dir out)
  set(stage ${CMAKE_BINARY_DIR}/include/${dir})
  if(NOT IS_SYMLINK ${stage}/${dir})
    file(MAKE_DIRECTORY ${stage})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${stage}/${dir} SYMBOLIC)
  endif()
  set(${out} ${stage} PARENT_SCOPE)
endfunction()

# pelorus_poison(TARGET): TARGET's sources are compiled with the platform poison forced in first.
function(pelorus_poison target)
  target_compile_options(${target} PRIVATE "SHELL:-include ${CMAKE_SOURCE_DIR}/cmake/PlatformPoison.h")
endfunction()

# pelorus_library(NAME [DEPS ...]): the layer of the current folder, made of every .cpp in it
# except program entries (*_main.cpp); files whose names carry SIMD flags (*_sse2.cpp, *_avx2.cpp)
# get their own flags through pelorus_simd_sources. DEPS are the lower layers it links (PUBLIC:
# its headers use theirs).
function(pelorus_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  get_filename_component(dir ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_main\\.cpp$")
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  pelorus_stage(${dir} stage)
  target_include_directories(${name} PUBLIC ${stage})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  pelorus_poison(${name})
  pelorus_simd_sources(${name})
endfunction()

# Files named *_sse2.cpp / *_avx2.cpp are compiled with their instruction set enabled; the rest of
# the library is built for the baseline so that dispatch happens at run time.
function(pelorus_simd_sources target)
  foreach(isa sse2 avx2)
    get_target_property(srcs ${target} SOURCES)
    foreach(s ${srcs})
      if(s MATCHES "_${isa}\\.cpp$")
        if(isa STREQUAL "avx2")
          set_source_files_properties(${s} PROPERTIES COMPILE_OPTIONS "-mavx2;-mbmi")
        else()
          set_source_files_properties(${s} PROPERTIES COMPILE_OPTIONS "-msse2")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()
