# What the tests need beyond the library's own build: CMake 3.20 (GoogleTest's imported targets
# GTest::gtest_main, and ctest --test-dir in scripts/test.sh) and GoogleTest.
# zvmf_missing_test_prerequisites(<variable>) sets <variable> to what is missing, and which
# package brings it, or to the empty string when all is there. It looks for GoogleTest with
# find_package, whose targets are then there for the tests. A cross build takes GoogleTest for its
# target where the target's root has one, and otherwise builds it from the sources in
# ZVMF_GTEST_SOURCE_DIR (Debian's googletest package, which libgtest-dev brings);
# zvmf_add_googletest() then adds them.
set(ZVMF_TESTS_MINIMUM_CMAKE 3.20)
set(ZVMF_GTEST_SOURCE_DIR /usr/src/googletest/googletest CACHE PATH
    "Cross builds without GoogleTest for the target: GoogleTest's sources, built for it")

function(zvmf_missing_test_prerequisites variable)
  if(CMAKE_VERSION VERSION_LESS ZVMF_TESTS_MINIMUM_CMAKE)
    set(${variable} "they need CMake ${ZVMF_TESTS_MINIMUM_CMAKE}, and this is ${CMAKE_VERSION}"
        PARENT_SCOPE)
    return()
  endif()
  find_package(GTest QUIET)
  if(GTest_FOUND OR (CMAKE_CROSSCOMPILING AND EXISTS ${ZVMF_GTEST_SOURCE_DIR}/CMakeLists.txt))
    set(${variable} "" PARENT_SCOPE)
  elseif(CMAKE_CROSSCOMPILING)
    string(CONCAT missing "GoogleTest for the target was not found, nor its sources in "
                  "ZVMF_GTEST_SOURCE_DIR (${ZVMF_GTEST_SOURCE_DIR}; on Debian: apt-get install "
                  "googletest)")
    set(${variable} "${missing}" PARENT_SCOPE)
  else()
    string(CONCAT missing "GoogleTest was not found (on Debian: apt-get install libgtest-dev; "
                  "elsewhere, set GTest_DIR or CMAKE_PREFIX_PATH to its CMake package)")
    set(${variable} "${missing}" PARENT_SCOPE)
  endif()
endfunction()

# Adds GoogleTest's targets for the tests: those of its package, or in a cross build without one,
# those of its sources, built for the target.
macro(zvmf_add_googletest)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    add_subdirectory(${ZVMF_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
endmacro()
