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

# harmolin_test(NAME [SERIAL] SOURCES sources... LIBS libs...): one GoogleTest executable
# registered with CTest. SERIAL tests run one at a time, apart from every other test (they
# start servers of their own that must not compete for the machine).
function(harmolin_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Shared test doubles live in tests/fakes.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    HARMOLIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    HARMOLIN_RESOURCES="${HARMOLIN_RESOURCES}")
  # Leak checks stay on in every test, those that open an SDL window included.
  harmolin_sanitizer_support(${name})
  if(T_SERIAL)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# In sanitizer builds, an executable keeps the system libraries it loads until it ends, and
# knows the leaks of system libraries (cmake/sanitizer/keep_libraries.c).
function(harmolin_sanitizer_support target)
  if(HARMOLIN_SANITIZE)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/sanitizer/keep_libraries.c)
  endif()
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
