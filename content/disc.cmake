# The sample disc: content/ built by the authoring kit into ${CMAKE_BINARY_DIR}/disc as part of the
# normal build (`make run` starts the program there). It is built again when a source changes, or
# the code that makes a disc (the kit, and the program's own rules it reuses); other program changes
# relink the kit without touching the disc.
file(GLOB_RECURSE sample_disc_sources CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/*
  ${CMAKE_SOURCE_DIR}/tools/*.cpp ${CMAKE_SOURCE_DIR}/tools/*.h
  ${CMAKE_SOURCE_DIR}/src/data/*.cpp ${CMAKE_SOURCE_DIR}/src/platform/ini/*.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/fs/*.cpp)
set(SAMPLE_DISC_DIR ${CMAKE_BINARY_DIR}/disc)
set(sample_disc_stamp ${CMAKE_BINARY_DIR}/disc.stamp)
add_custom_command(
  OUTPUT ${sample_disc_stamp}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:kestrova-disc> build ${CMAKE_CURRENT_SOURCE_DIR} ${SAMPLE_DISC_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${sample_disc_stamp}
  DEPENDS ${sample_disc_sources}
  COMMENT "Building the sample disc in ${SAMPLE_DISC_DIR}"
  VERBATIM)
add_custom_target(sample_disc ALL DEPENDS ${sample_disc_stamp})
add_dependencies(sample_disc kestrova-disc)

# The sample's sources, installed as the example of a source folder (kestrova-disc(5)): the kit's
# `music` reads its scores there, and `build` makes the sample disc from it.
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/kestrova/examples/sample
  PATTERN CMakeLists.txt EXCLUDE PATTERN disc.cmake EXCLUDE PATTERN README.md EXCLUDE)
