# Adds every immediate sub-folder of the current source folder that has a CMakeLists.txt,
# in name order, so modules plug in without touching their parent's list.
macro(harmolin_add_subdirs)
  file(GLOB _children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child ${_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# harmolin_test(NAME [WINDOW] sources... LIBS libs...): one GoogleTest executable registered
# with CTest. WINDOW: the test opens an SDL window without the harness.
function(harmolin_test name)
  cmake_parse_arguments(T "WINDOW" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    HARMOLIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    HARMOLIN_RESOURCES="${HARMOLIN_RESOURCES}")
  # The harness picks SDL's offscreen video and dummy audio itself, so a test needs at most
  # one variable here (a list would not survive gtest_discover_tests' generated script).
  set(_props)
  if("hm_harness" IN_LIST T_LIBS OR T_WINDOW)
    # Tests that open an SDL window run without leak checks: the system's EGL driver, which
    # SDL's offscreen video loads and unloads, leaves allocations that cannot be attributed.
    # Address and undefined-behaviour checks stay on; every other test checks leaks too.
    set(_props PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 ${_props})
endfunction()

# harmolin_module(NAME DEPS libs...): a library of the *.cpp files in the current folder
# (an interface library while the folder has none yet), with include paths rooted at src/.
function(harmolin_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(_sources)
    add_library(${name} STATIC ${_sources})
    set(_vis PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(_vis INTERFACE)
  endif()
  target_include_directories(${name} ${_vis} ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} ${_vis} ${M_DEPS})
endfunction()
