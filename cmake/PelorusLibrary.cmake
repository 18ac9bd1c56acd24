# pelorus_library(NAME [DEPS ...]): one static library per folder of the layout, made of every .cpp
# in the folder except program entries (*_main.cpp) and files whose names carry SIMD flags
# (*_sse2.cpp, *_avx2.cpp), which get their own flags through pelorus_simd_sources.
function(pelorus_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_main\\.cpp$")
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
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
