# GoogleTest for the Windows test programs, built from source with the build's own compiler (mingw-w64
# or MSVC): a Linux package's libraries cannot link into a Windows program.
# ORVIK_GOOGLETEST_DIR: a GoogleTest source tree; empty takes the lab's /usr/src/googletest when there is
# one, else fetches v1.16.0 when online (the MSVC build, unless it names a checkout).
set(ORVIK_GOOGLETEST_DIR "" CACHE PATH "GoogleTest source tree (empty: /usr/src/googletest, else fetch v1.16.0)")
set(orvik_googletest_source "${ORVIK_GOOGLETEST_DIR}")
if(orvik_googletest_source STREQUAL "" AND EXISTS "/usr/src/googletest/CMakeLists.txt")
  set(orvik_googletest_source "/usr/src/googletest")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# MSVC: GoogleTest follows CMAKE_MSVC_RUNTIME_LIBRARY, the static runtime the presets choose.
set(CMAKE_POLICY_DEFAULT_CMP0091 NEW)
if(orvik_googletest_source STREQUAL "")
  include(FetchContent)
  FetchContent_Declare(googletest
    GIT_REPOSITORY https://github.com/google/googletest.git
    GIT_TAG v1.16.0
    SYSTEM)
  FetchContent_MakeAvailable(googletest)
else()
  if(NOT EXISTS "${orvik_googletest_source}/CMakeLists.txt")
    message(FATAL_ERROR "ORVIK_GOOGLETEST_DIR (${orvik_googletest_source}) holds no GoogleTest source tree")
  endif()
  add_subdirectory("${orvik_googletest_source}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
endif()
