# nimb_add_test_suites(<target> TIMEOUT <seconds>)
#   Registers a GoogleTest executable with CTest one test suite at a time:
#   each CTest test runs one suite's tests ("--gtest_filter=<Suite>.*") in a
#   process of its own. A process per test cost about a fifth of a second of
#   processor time before the first test ran (loading Qt and the libraries
#   behind it; each page fault is dear on a virtual machine), which was half
#   of the whole suite's time; a suite's tests share a fixture and run in one
#   process as GoogleTest runs them.
#
#   The suites are listed when CTest starts ("--gtest_list_tests", run again
#   only when the executable is newer than the list), so a test added to a
#   source needs no new configure. A suite whose tests are all disabled is
#   registered disabled. A suite's cost is its number of tests, so that CTest
#   starts the larger suites first. One test of a suite, from the build
#   folder of its target: <executable> --gtest_filter=<Suite>.<Test>
set(nimb_test_suites_script "${CMAKE_CURRENT_LIST_DIR}/TestSuitesAtTestTime.cmake")

function(nimb_add_test_suites target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "" ${ARGN})
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(nimb_suites_target [==[${target}]==])
set(nimb_suites_executable [==[$<TARGET_FILE:${target}>]==])
set(nimb_suites_list [==[${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake]==])
set(nimb_suites_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(nimb_suites_timeout ${ARG_TIMEOUT})
set(nimb_suites_cmake [==[${CMAKE_COMMAND}]==])
include([==[${nimb_test_suites_script}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
