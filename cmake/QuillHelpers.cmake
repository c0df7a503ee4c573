# Libraries and test suites pick up every source in their folders, so adding a
# file never means editing a build script.

# A folder named in a build rule must exist: a typo or a moved folder would
# otherwise drop its sources without a word.
function(quill_require_dirs)
  foreach(dir IN LISTS ARGN)
    if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${dir})
      message(FATAL_ERROR "No source folder ${dir} (named in a build rule)")
    endif()
  endforeach()
endfunction()

# quill_library(NAME DIR... [EXCLUDE FILE...] [EXCLUDE_DIRS DIR...])
function(quill_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;EXCLUDE_DIRS" ${ARGN})
  quill_require_dirs(${ARG_UNPARSED_ARGUMENTS} ${ARG_EXCLUDE_DIRS})
  set(sources "")
  foreach(dir IN LISTS ARG_UNPARSED_ARGUMENTS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(skip IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${skip})
  endforeach()
  foreach(skip IN LISTS ARG_EXCLUDE_DIRS)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${skip}/")
  endforeach()
  add_library(${name} STATIC ${sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  add_dependencies(${name} quill_layers)
endfunction()

# quill_test_suite(NAME DIRS dir... LIBS lib... [LABELS label...] [PCH header...]):
# one GoogleTest binary per suite, labelled with its name and any LABELS. Test
# code compiles at -Og (the libraries it tests keep the build type's level):
# tests spend their time in the libraries, and a test file compiles much
# faster. (-O1 compiles as fast but makes g++ 12 warn falsely about
# std::string appends.) GoogleTest, nlohmann/json and the PCH headers are
# compiled once per suite.
function(quill_test_suite name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;LABELS;PCH" ${ARGN})
  quill_require_dirs(${ARG_DIRS})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_dependencies(${name} quill_assets)
  target_compile_options(${name} PRIVATE -Og)
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>
                            ${ARG_PCH})
  target_compile_definitions(${name} PRIVATE
    QUILL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUILL_BUILD_DIR="${CMAKE_BINARY_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;QUILL_ASSETS=${CMAKE_BINARY_DIR}/assets"
    LABELS ${name} ${ARG_LABELS})
endfunction()

# quill_benchmarks(DIR LIBS...): each file in DIR is one benchmark program.
function(quill_benchmarks dir)
  quill_require_dirs(${dir})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(src IN LISTS sources)
    get_filename_component(stem ${src} NAME_WE)
    add_executable(bench_${stem} ${src})
    target_link_libraries(bench_${stem} PRIVATE ${ARGN} benchmark::benchmark)
    target_compile_definitions(bench_${stem} PRIVATE QUILL_BUILD_DIR="${CMAKE_BINARY_DIR}")
    set_target_properties(bench_${stem} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  endforeach()
endfunction()

# quill_layer_check(): the build fails on an include that points up the layers
# (cmake/check_layers.py holds the rules and names each broken one). Checked
# at configure and again whenever a source changes.
function(quill_layer_check)
  set(check ${CMAKE_SOURCE_DIR}/cmake/check_layers.py)
  execute_process(COMMAND ${Python3_EXECUTABLE} ${check} ${CMAKE_SOURCE_DIR}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "An include breaks the layer rules (see above)")
  endif()
  set(all "")
  foreach(root common engine platform game server tests bench)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*.h
         ${CMAKE_SOURCE_DIR}/${root}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/layers.ok
    COMMAND ${Python3_EXECUTABLE} ${check} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/layers.ok
    DEPENDS ${check} ${all}
    COMMENT "Checking the layer rules")
  add_custom_target(quill_layers ALL DEPENDS ${CMAKE_BINARY_DIR}/layers.ok)
endfunction()
