# Project-wide compile settings: warnings are errors, optional sanitizers.
add_library(zeq_options INTERFACE)
target_compile_options(zeq_options INTERFACE -Wall -Wextra -Werror -Wshadow=local)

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

# zeq_add_test(NAME SOURCES... LIBS ... [LABELS ...])
function(zeq_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} zeq_test_support GTest::gtest_main GTest::gmock zeq_options)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS "${T_LABELS}")
endfunction()
