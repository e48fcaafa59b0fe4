# Project-wide compile settings: warnings (errors with ZEQ_WARNINGS_AS_ERRORS), optional
# sanitizers. A user's build only warns: another compiler version may warn where ours
# does not, and that must not stop someone building the tool.
add_library(zeq_options INTERFACE)
target_compile_options(zeq_options INTERFACE -Wall -Wextra
  $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local>
  $<$<BOOL:${ZEQ_WARNINGS_AS_ERRORS}>:-Werror>)

if(ZEQ_SANITIZE STREQUAL "address")
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(ZEQ_SANITIZE STREQUAL "thread")
  set(_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT ZEQ_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZEQ_SANITIZE must be empty, 'address' or 'thread'")
endif()
if(_san)
  # Applied to every target (libzeqio.so included) so that instrumented and
  # uninstrumented code never mix in one process.
  add_compile_options(${_san})
  add_link_options(${_san})
endif()

# How the test programs are compiled, for a faster build of the tests: extra options
# after the build type's (the test script gives "-O1;-g1": optimising and fully
# describing a hundred GoogleTest files costs about half of every build, and a failure
# names its file and line either way), and unity builds, which compile a test program's
# files in batches so that GoogleTest, Qt and the tree's headers are parsed once per
# batch. In a unity build the files of one batch share their anonymous namespaces: a
# helper that two test files of one folder both need lives in a header of that folder.
set(ZEQ_TEST_COMPILE_OPTIONS "" CACHE STRING "Compile options added to the test programs")
option(ZEQ_UNITY_TESTS "Compile each test program's files in batches (unity build)" OFF)
set(ZEQ_UNITY_BATCH 6 CACHE STRING "Files per batch of a unity build (0: a test program in one batch)")
function(zeq_test_build_options target)
  target_compile_options(${target} PRIVATE ${ZEQ_TEST_COMPILE_OPTIONS})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${ZEQ_UNITY_TESTS} UNITY_BUILD_BATCH_SIZE ${ZEQ_UNITY_BATCH})
endfunction()

# `threaded_tests` builds the test programs labelled 'threaded' and only what they
# link: the ThreadSanitizer stage builds this target instead of everything.
add_custom_target(threaded_tests)

# zeq_add_test(NAME SOURCES... LIBS ... [LABELS ...]): one GoogleTest executable in
# build/tests, each test case registered with CTest.
function(zeq_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(ZEQ_THREADED_TESTS_ONLY AND NOT "threaded" IN_LIST T_LABELS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  if("threaded" IN_LIST T_LABELS)
    add_dependencies(threaded_tests ${name})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  zeq_test_build_options(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} zeq_test_support GTest::gtest_main GTest::gmock zeq_options)
  # Parameterised cases are named by their suites' name generators; the values
  # themselves (structs, printed as bytes) stay out of the names.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES PROPERTIES LABELS "${T_LABELS}")
endfunction()

# zeq_add_test_dir(NAME LIBS ... [LABELS ...]): every *_test.cpp of the calling folder
# in one executable. Add a file and re-run the build; no list to edit.
function(zeq_add_test_dir name)
  cmake_parse_arguments(T "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(_srcs)
    zeq_add_test(${name} SOURCES ${_srcs} LIBS ${T_LIBS} LABELS ${T_LABELS})
  endif()
endfunction()

# zeq_add_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer target in build-fuzz/fuzz,
# part of `fuzzers`; its seeds go in fuzz/seeds/NAME.
function(zeq_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS} zeq_options)
  add_dependencies(fuzzers ${name})
endfunction()

if(ZEQ_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZEQ_BUILD_FUZZERS needs clang (CC=clang-14 CXX=clang++-14)")
  endif()
  # Coverage instrumentation for the code under test; the fuzz targets add the driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds every subfolder of the calling folder that has a CMakeLists.txt, except those
# named in ZEQ_SKIP_SUBSYSTEMS.
function(zeq_add_subfolders)
  file(GLOB _dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(d ${_dirs})
    get_filename_component(_name ${d} NAME)
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt AND NOT _name IN_LIST ZEQ_SKIP_SUBSYSTEMS)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()
