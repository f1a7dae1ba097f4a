# Libraries the project builds on (all from Debian packages; see scripts/bootstrap).
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network)

# AUTOMOC runs moc through cmake/moc-own-headers, which passes it only the
# include folders of this source and build tree (see the script: reading
# Qt's headers was most of moc's time and changed none of its output).
get_target_property(NIMB_QT_MOC Qt6::moc IMPORTED_LOCATION)
if(NOT NIMB_QT_MOC)
  get_target_property(NIMB_QT_MOC Qt6::moc IMPORTED_LOCATION_RELEASE)
endif()
if(NIMB_QT_MOC)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/moc-own-headers.in ${CMAKE_BINARY_DIR}/moc-own-headers @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  foreach(config "" _NONE _DEBUG _RELEASE _RELWITHDEBINFO _MINSIZEREL)
    set_target_properties(Qt6::moc PROPERTIES IMPORTED_LOCATION${config} ${CMAKE_BINARY_DIR}/moc-own-headers)
  endforeach()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(MPV IMPORTED_TARGET mpv)
pkg_check_modules(FFMPEG IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# Flags and Qt libraries shared by every target. The platform's foundation
# and network layers get Qt Core and Network only (nimb_core, with the
# precompiled header nimb_pch_core); every other target gets Qt Gui and
# Widgets too (nimb_common, with nimb_pch).
add_library(nimb_core INTERFACE)
target_link_libraries(nimb_core INTERFACE Qt6::Core Qt6::Network Threads::Threads)
target_compile_options(nimb_core INTERFACE -Wall -Wextra)
target_compile_definitions(nimb_core INTERFACE
  QT_NO_KEYWORDS)
add_library(nimb_common INTERFACE)
target_link_libraries(nimb_common INTERFACE nimb_core Qt6::Gui Qt6::Widgets)
# Absolute paths of the checkout are defined only on the one source file that
# needs each (with set_property(SOURCE ...)): a path on every command line
# would make every compile in another checkout miss ccache.
target_include_directories(nimb_core INTERFACE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/cmake/pch")

# Sanitizer builds (scripts/sanitize builds each in a folder of its own).
set(NIMB_SANITIZE "" CACHE STRING "Build with a sanitizer: address, undefined or thread")
set_property(CACHE NIMB_SANITIZE PROPERTY STRINGS "" address undefined thread)
if(NIMB_SANITIZE)
  if(NIMB_SANITIZE STREQUAL "address")
    set(nimb_sanitize_flags -fsanitize=address -fno-omit-frame-pointer)
  elseif(NIMB_SANITIZE STREQUAL "undefined")
    set(nimb_sanitize_flags -fsanitize=undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  elseif(NIMB_SANITIZE STREQUAL "thread")
    set(nimb_sanitize_flags -fsanitize=thread)
  else()
    message(FATAL_ERROR "NIMB_SANITIZE must be address, undefined or thread, not '${NIMB_SANITIZE}'")
  endif()
  target_compile_options(nimb_core INTERFACE ${nimb_sanitize_flags})
  target_link_options(nimb_core INTERFACE ${nimb_sanitize_flags})
endif()

# Checks that engine objects are used on the thread that owns them.
option(NIMB_THREAD_CHECKS "Check the owner thread in the mutators of engine objects" ON)
if(NOT NIMB_THREAD_CHECKS)
  target_compile_definitions(nimb_core INTERFACE NIMB_NO_THREAD_CHECKS)
endif()
