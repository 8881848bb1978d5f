# The sample disc: content/ built by the authoring kit into ${CMAKE_BINARY_DIR}/disc as part of the
# normal build (`make run` starts the program there). It is rebuilt when a source or the kit changes.
file(GLOB_RECURSE sample_disc_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
set(SAMPLE_DISC_DIR ${CMAKE_BINARY_DIR}/disc)
set(sample_disc_stamp ${CMAKE_BINARY_DIR}/disc.stamp)
add_custom_command(
  OUTPUT ${sample_disc_stamp}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:kestrova-disc> build ${CMAKE_CURRENT_SOURCE_DIR} ${SAMPLE_DISC_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${sample_disc_stamp}
  DEPENDS kestrova-disc ${sample_disc_sources}
  COMMENT "Building the sample disc in ${SAMPLE_DISC_DIR}"
  VERBATIM)
add_custom_target(sample_disc ALL DEPENDS ${sample_disc_stamp})
