# nimb_add_library(NAME <target> [DEPS <targets...>])
#   One static library from every .cpp below the calling folder.
function(nimb_add_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(${ARG_NAME} STATIC ${sources})
  target_link_libraries(${ARG_NAME} PUBLIC nimb_common ${ARG_DEPS})
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON)
  target_precompile_headers(${ARG_NAME} REUSE_FROM nimb_pch)
endfunction()

# Each test's time limit; a sanitizer build runs several times slower.
if(NIMB_SANITIZE)
  set(nimb_test_timeout 600)
else()
  set(nimb_test_timeout 120)
endif()

# nimb_add_test(NAME <target> [DEPS <targets...>])
#   One GoogleTest executable from every .cpp below the calling folder,
#   registered test by test with CTest, run on Qt's offscreen platform.
function(nimb_add_test)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE nimb_test_support ${ARG_DEPS})
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON)
  target_precompile_headers(${ARG_NAME} REUSE_FROM nimb_pch)
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${nimb_test_timeout})
endfunction()
