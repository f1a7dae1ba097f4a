# Libraries the project builds on (all from Debian packages; see scripts/bootstrap).
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(MPV IMPORTED_TARGET mpv)
pkg_check_modules(FFMPEG IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# Flags and Qt libraries shared by every target, so that all of them can
# reuse one precompiled header.
add_library(nimb_common INTERFACE)
target_link_libraries(nimb_common INTERFACE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Threads::Threads)
target_compile_options(nimb_common INTERFACE -Wall -Wextra)
target_compile_definitions(nimb_common INTERFACE
  QT_NO_KEYWORDS
  NIMB_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  NIMB_RESOURCES_DIR="${CMAKE_SOURCE_DIR}/resources")
target_include_directories(nimb_common INTERFACE "${CMAKE_SOURCE_DIR}/src")
