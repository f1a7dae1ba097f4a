# nimb_add_library(NAME <target> [CORE] [DEPS <targets...>] [EXCLUDE <regex>])
#   One static library from every .cpp below the calling folder, but those
#   whose path matches EXCLUDE (a part built as a library of its own). CORE:
#   the library uses Qt Core and Network only, never Gui or Widgets.
function(nimb_add_library)
  cmake_parse_arguments(ARG "CORE" "NAME;EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${ARG_NAME} STATIC ${sources})
  if(ARG_CORE)
    target_link_libraries(${ARG_NAME} PUBLIC nimb_core ${ARG_DEPS})
    target_precompile_headers(${ARG_NAME} REUSE_FROM nimb_pch_core)
  else()
    target_link_libraries(${ARG_NAME} PUBLIC nimb_common ${ARG_DEPS})
    target_precompile_headers(${ARG_NAME} REUSE_FROM nimb_pch)
  endif()
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON)
  nimb_moc_without_pch(${ARG_NAME} ${sources})
  nimb_unity_build(${ARG_NAME})
endfunction()

# Each test suite's time limit; a sanitizer build runs several times slower.
if(NIMB_SANITIZE)
  set(nimb_suite_timeout 1200)
else()
  set(nimb_suite_timeout 300)
endif()

# nimb_add_test(NAME <target> [DEPS <targets...>] [EXCLUDE <regex>])
#   One GoogleTest executable from every .cpp below the calling folder (but
#   those whose path matches EXCLUDE), registered with CTest one test suite
#   at a time (nimb_add_test_suites in cmake/TestSuites.cmake), run on Qt's
#   offscreen platform.
function(nimb_add_test)
  cmake_parse_arguments(ARG "" "NAME;EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE nimb_test_support ${ARG_DEPS})
  set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON)
  target_precompile_headers(${ARG_NAME} REUSE_FROM nimb_pch)
  nimb_moc_without_pch(${ARG_NAME} ${sources})
  nimb_unity_build(${ARG_NAME})
  nimb_add_test_suites(${ARG_NAME} TIMEOUT ${nimb_suite_timeout})
endfunction()

# nimb_moc_without_pch(<target> <sources...>)
#   When none of the target's sources declares a class for moc, compiles
#   AUTOMOC's collected output (mocs_compilation.cpp, then empty) without
#   the precompiled header: loading it alone took 2 to 4 s of processor time
#   a compile, for about sixty such targets. A file with moc output keeps
#   the header, which makes it cheaper. (A class for moc added later to such
#   a target compiles without the header until CMake runs again.)
function(nimb_moc_without_pch target)
  foreach(source IN LISTS ARGN)
    file(STRINGS "${source}" marker REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    if(marker)
      return()
    endif()
  endforeach()
  set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# nimb_unity_build(<target>)
#   Compiles the target's sources a batch at a time (NIMB_UNITY_BATCH sources
#   per batch) when NIMB_UNITY_BUILD is on. Each batch is a generated source
#   that includes its members by paths relative to itself, never by paths of
#   this checkout, so that ccache (which hashes paths relative to the
#   checkout) gives two checkouts the same compile. The batches are written
#   when the calling folder's list file ends, after it has set its source
#   properties: a source with definitions, options or
#   SKIP_UNITY_BUILD_INCLUSION of its own is compiled alone. The members stay
#   in the target as header-only files, so AUTOMOC still reads them.
function(nimb_unity_build target)
  if(NIMB_UNITY_BUILD)
    # A deferred call reads its arguments when it runs: bind the name now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _nimb_write_unity_batches [[${target}]])")
  endif()
endfunction()

function(_nimb_write_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(members "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    set(alone FALSE)
    foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES)
      get_source_file_property(value "${source}" ${property})
      if(value)
        set(alone TRUE)
      endif()
    endforeach()
    if(NOT alone)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${target_dir}")
      list(APPEND members "${path}")
    endif()
  endforeach()
  list(LENGTH members count)
  if(count LESS 2)
    return()
  endif()
  set(unity_dir "${CMAKE_CURRENT_BINARY_DIR}/unity")
  set(batch_sources "")
  set(position 0)
  set(text "")
  foreach(path IN LISTS members)
    file(RELATIVE_PATH relative "${unity_dir}" "${path}")
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR position "${position} + 1")
    math(EXPR in_batch "${position} % ${NIMB_UNITY_BATCH}")
    if(in_batch EQUAL 0 OR position EQUAL count)
      math(EXPR batch "(${position} - 1) / ${NIMB_UNITY_BATCH}")
      set(batch_file "${unity_dir}/${target}_${batch}.cpp")
      # Written only when its text changes, so a new configure rebuilds nothing.
      file(CONFIGURE OUTPUT "${batch_file}" CONTENT "${text}" @ONLY)
      list(APPEND batch_sources "${batch_file}")
      set(text "")
    endif()
  endforeach()
  set_source_files_properties(${members} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batch_sources})
endfunction()
