# Compile settings shared by every target of the project.
function(stavo_compile_settings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  endif()
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_KEYWORDS
    QT_NO_CAST_TO_ASCII
    JSON_USE_IMPLICIT_CONVERSIONS=0)
  if(STAVO_ASAN OR STAVO_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# Every target of the project: its compile settings, the precompiled headers it will share
# (cmake/StavoPrecompiledHeaders.cmake), and, for a library, one compile of several of its sources
# at a time (STAVO_UNITY_BUILD): the headers they share are read once per batch.
option(STAVO_UNITY_BUILD "Compile the libraries' sources in batches" ON)
function(stavo_target_defaults target)
  stavo_compile_settings(${target})
  set_property(GLOBAL APPEND PROPERTY STAVO_PCH_TARGETS ${target})
  get_target_property(type ${target} TYPE)
  if(STAVO_UNITY_BUILD AND type MATCHES "^(STATIC|SHARED)_LIBRARY$")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
    # In a batch every source is an included file, so GCC holds it to the rule for headers: a
    # coroutine frame holding a logging macro's local "uses the anonymous namespace". Compiled on its
    # own (STAVO_UNITY_BUILD=OFF) each source is still checked.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# A static library for one in-house package: packages/<name>/*.cpp, headers included as <name>/x.h.
function(stavo_package name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/..)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  stavo_target_defaults(${name})
endfunction()

# The targets of the calling folder (tests, benchmarks) carry line tables only (file and line in a
# backtrace), not full debug information: a third less compile time.
macro(stavo_line_tables_only)
  add_compile_options($<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<CONFIG:RelWithDebInfo,Debug>>:-g1>)
endmacro()
