# The database reader runs as a helper process of its own (see reader/main.cpp): a damaged file
# that makes libmdb crash or loop ends that process, never the program.
add_executable(kestrova-mdb-reader
  ${CMAKE_CURRENT_LIST_DIR}/reader/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reader/jetrecord.cpp)
target_include_directories(kestrova-mdb-reader PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
target_link_libraries(kestrova-mdb-reader PRIVATE PkgConfig::LIBMDB)
target_compile_options(kestrova-mdb-reader PRIVATE ${KESTROVA_WARNINGS})
install(TARGETS kestrova-mdb-reader RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/kestrova)
# The program and the tests find it beside themselves in the build tree; make sure it is built with them.
add_dependencies(kestrova_core kestrova-mdb-reader)
