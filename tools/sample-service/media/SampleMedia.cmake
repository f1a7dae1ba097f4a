# The sample service's media (HLS streams and an MP4 file), made by the
# shared clip maker (tests/support, through the ffmpeg command) into the
# build folder, never committed.
set(SAMPLE_MEDIA_DIR "${CMAKE_BINARY_DIR}/sample-media")
add_executable(make-sample-media "${CMAKE_CURRENT_LIST_DIR}/make-sample-media.cpp")
target_link_libraries(make-sample-media PRIVATE nimb_test_media)
# The clip's length, which the catalogue announces too (routes/media.h).
target_include_directories(make-sample-media PRIVATE "${CMAKE_CURRENT_LIST_DIR}/../lib")
target_compile_options(make-sample-media PRIVATE -Wall -Wextra)
add_custom_command(
  OUTPUT "${SAMPLE_MEDIA_DIR}/media.stamp"
  COMMAND make-sample-media "${SAMPLE_MEDIA_DIR}"
  DEPENDS make-sample-media
  COMMENT "Making the sample media with ffmpeg"
  VERBATIM)
add_custom_target(sample_media DEPENDS "${SAMPLE_MEDIA_DIR}/media.stamp")
add_dependencies(sample_service sample_media)
set_property(SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/lib/routes/media.cpp" APPEND PROPERTY COMPILE_DEFINITIONS
             SAMPLE_SERVICE_MEDIA_DIR="${SAMPLE_MEDIA_DIR}")
