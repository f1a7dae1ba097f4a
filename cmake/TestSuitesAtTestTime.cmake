# Read by CTest when it starts (see nimb_add_test_suites in
# cmake/TestSuites.cmake): registers the executable's test suites, listing
# them first when the executable is newer than the last list.
if(NOT EXISTS "${nimb_suites_executable}")
  # Not built: a test that fails and says so, as CTest does for a missing executable.
  add_test("${nimb_suites_target}_NOT_BUILT" "${nimb_suites_target}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${nimb_suites_list}" OR "${nimb_suites_executable}" IS_NEWER_THAN "${nimb_suites_list}")
  execute_process(
    COMMAND "${nimb_suites_cmake}" -E env QT_QPA_PLATFORM=offscreen
            "${nimb_suites_executable}" --gtest_list_tests
    WORKING_DIRECTORY "${nimb_suites_directory}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status
    TIMEOUT 60)
  if(NOT status EQUAL 0)
    file(REMOVE "${nimb_suites_list}")
    message(FATAL_ERROR "${nimb_suites_executable} --gtest_list_tests failed (${status}):\n${listing}\n${errors}")
  endif()

  # The listing: a suite's line "Suite." (a comment may follow), then one
  # indented line per test.
  set(suites "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set("tests_${suite}" 0)
      set("enabled_${suite}" 0)
    elseif(DEFINED suite AND line MATCHES "^  ([^ ]+)")
      math(EXPR "tests_${suite}" "${tests_${suite}} + 1")
      if(NOT suite MATCHES "^DISABLED_|/DISABLED_" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
        math(EXPR "enabled_${suite}" "${enabled_${suite}} + 1")
      endif()
    endif()
  endforeach()

  set(script "")
  foreach(suite IN LISTS suites)
    string(APPEND script
      "add_test([==[${suite}]==] [==[${nimb_suites_executable}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${nimb_suites_directory}]==]"
      " ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT ${nimb_suites_timeout} COST ${tests_${suite}}")
    if(enabled_${suite} EQUAL 0)
      string(APPEND script " DISABLED TRUE")
    endif()
    string(APPEND script ")\n")
  endforeach()
  file(WRITE "${nimb_suites_list}" "${script}")
endif()

include("${nimb_suites_list}")
