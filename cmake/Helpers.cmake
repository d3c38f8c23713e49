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

# harmolin_test(NAME sources... LIBS libs...): one GoogleTest executable registered with CTest.
function(harmolin_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(HARMOLIN_SANITIZE)
    # Keep the system's EGL loaded until exit: Mesa's state is then still reachable when
    # LeakSanitizer looks. Unloaded by SDL_Quit, it shows as leaks of an unknown module.
    target_link_options(${name} PRIVATE -Wl,--no-as-needed -lEGL -Wl,--as-needed)
  endif()
  target_compile_definitions(${name} PRIVATE
    HARMOLIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    HARMOLIN_RESOURCES="${HARMOLIN_RESOURCES}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT
      "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endfunction()
