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

# harmolin_test(NAME_tests [SERIAL] SOURCES sources... LIBS libs...): one GoogleTest executable
# registered with CTest. SERIAL tests run one at a time, apart from every other test (they
# start servers of their own that must not compete for the machine).
function(harmolin_test name)
  # One name style for every test program: what it tests, then "_tests".
  if(NOT name MATCHES "^[a-z][a-z0-9_]*_tests$")
    message(FATAL_ERROR "harmolin_test(${name}): a test program is named AREA_tests")
  endif()
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Shared test doubles live in tests/fakes.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # The project version as CMake has it, to check what the programs show against.
  target_compile_definitions(${name} PRIVATE
    HARMOLIN_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    HARMOLIN_RESOURCES="${HARMOLIN_RESOURCES}"
    HARMOLIN_PROJECT_VERSION="${PROJECT_VERSION}"
    HARMOLIN_PROJECT_VERSION_SHORT="${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}")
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

# The fence between the layers. Every target built from src/ finds poisoned copies of the
# backend's third-party headers (SDL, SQLite, libcurl, RtMidi, libmpv, JACK) and of the sound
# file libraries' (libsndfile, libsoxr) first on its include path, each an #error naming the
# rule, except the one library that owns them. tests/fence checks that every target has them
# first, that they refuse, that no fenced library calls into a library it may not include, and
# the include graph between the folders of src/.
set(HARMOLIN_FENCE_DIR ${PROJECT_SOURCE_DIR}/cmake/fence)
# fence folder | the targets that may include the real headers (the backend is two: hm_store is
# its stores, on SQLite alone)
set(HARMOLIN_FENCE_OPENINGS "backend|hm_backend,hm_store" "sample_files|hm_samples")

# Fences every target defined under `dir` (recursively); records each in the global property
# HARMOLIN_FENCED as "target|type|fence folders" for the fence tests.
function(harmolin_fence dir)
  set(_dirs ${dir})
  while(_dirs)
    list(POP_FRONT _dirs _d)
    get_property(_sub DIRECTORY ${_d} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_sub})
    get_property(_targets DIRECTORY ${_d} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t ${_targets})
      get_target_property(_type ${_t} TYPE)
      if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        continue()
      endif()
      set(_folders)
      foreach(_opening ${HARMOLIN_FENCE_OPENINGS})
        string(REPLACE "|" ";" _opening "${_opening}")
        list(GET _opening 0 _folder)
        list(GET _opening 1 _owners)
        string(REPLACE "," ";" _owners "${_owners}")
        if(NOT _t IN_LIST _owners)
          target_include_directories(${_t} BEFORE PRIVATE ${HARMOLIN_FENCE_DIR}/${_folder})
          list(APPEND _folders ${_folder})
        endif()
      endforeach()
      list(JOIN _folders "," _folders)
      set_property(GLOBAL APPEND PROPERTY HARMOLIN_FENCED "${_t}|${_type}|${_folders}")
    endforeach()
  endwhile()
endfunction()
