# Shared build settings and helper functions.

option(KESTROVA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KESTROVA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# A fuzzing build (clang) instruments everything the fuzzers reach, not only their own files.
if(KESTROVA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

set(KESTROVA_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter)

# The platform layer (src/platform/) sits below the program (src/data, music, browser, screens,
# viewer, app) and never reaches up. Its libraries see src/ only through a link that holds platform/
# and nothing else, so an #include of the program's code from a platform library does not compile.
set(KESTROVA_PLATFORM_INCLUDE_DIR ${CMAKE_BINARY_DIR}/platform-include)
file(MAKE_DIRECTORY ${KESTROVA_PLATFORM_INCLUDE_DIR})
file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/platform ${KESTROVA_PLATFORM_INCLUDE_DIR}/platform SYMBOLIC)

# kestrova_platform_library(NAME SOURCES ... [LIBS ...])
# One piece of the platform layer: a static library of the sources listed, linked with what it
# uses (LIBS: Qt modules, system packages and the platform libraries below it).
function(kestrova_platform_library)
  cmake_parse_arguments(L "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${L_NAME} STATIC ${L_SOURCES})
  target_include_directories(${L_NAME} PUBLIC ${KESTROVA_PLATFORM_INCLUDE_DIR})
  target_compile_options(${L_NAME} PRIVATE ${KESTROVA_WARNINGS})
  target_link_libraries(${L_NAME} PUBLIC ${L_LIBS})
endfunction()

# Every folder below tests/, bench/, fuzz/ with a CMakeLists.txt of its own is added.
function(kestrova_add_subfolders dir)
  file(GLOB children LIST_DIRECTORIES true "${dir}/*")
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY "${child}" AND EXISTS "${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()

# kestrova_test(NAME name SOURCES ... LIBS ... [ENV ...] [LABELS ...] [TIMEOUT s] [NO_OFFSCREEN])
# A QtTest program linked with what it tests and nothing more (LIBS: the library it tests, and the
# authoring kit when it makes its fixtures with it), run by CTest on the offscreen platform with
# private HOME/XDG folders. The code tests share is kestrova_testing (tests/CMakeLists.txt).
function(kestrova_test)
  cmake_parse_arguments(T "NO_OFFSCREEN" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  if(NOT T_LIBS)
    message(FATAL_ERROR "kestrova_test(${T_NAME}): LIBS names the library it tests")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE kestrova_testing ${T_LIBS})
  target_compile_options(${T_NAME} PRIVATE ${KESTROVA_WARNINGS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env
    "QT_QPA_PLATFORM=offscreen"
    "HOME=${CMAKE_BINARY_DIR}/testhome/${T_NAME}"
    "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/testhome/${T_NAME}/.config"
    "XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/testhome/${T_NAME}/.cache"
    "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/testhome/${T_NAME}/.local/share"
    "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/testhome/${T_NAME}/run"
    "QT_LOGGING_RULES=qt.webenginecontext.info=false"
    "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --disable-logging"
    "KESTROVA_LIBEXEC_DIR=${CMAKE_BINARY_DIR}/bin")
  if(T_NO_OFFSCREEN)
    list(REMOVE_AT env 0)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env};${T_ENV}")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/testhome/${T_NAME}/run")
  file(CHMOD "${CMAKE_BINARY_DIR}/testhome/${T_NAME}/run" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  if(T_TIMEOUT)
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  else()
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 300)
  endif()
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
