# What the tests need beyond the library's own build: CMake 3.20 (GoogleTest's imported targets
# GTest::gtest_main, and ctest --test-dir in scripts/test.sh) and GoogleTest.
# zvmf_missing_test_prerequisites(<variable>) sets <variable> to what is missing, and which
# package brings it, or to the empty string when all is there. It looks for GoogleTest with
# find_package, whose targets are then there for the tests.
set(ZVMF_TESTS_MINIMUM_CMAKE 3.20)

function(zvmf_missing_test_prerequisites variable)
  if(CMAKE_VERSION VERSION_LESS ZVMF_TESTS_MINIMUM_CMAKE)
    set(${variable} "they need CMake ${ZVMF_TESTS_MINIMUM_CMAKE}, and this is ${CMAKE_VERSION}"
        PARENT_SCOPE)
    return()
  endif()
  find_package(GTest QUIET)
  if(GTest_FOUND)
    set(${variable} "" PARENT_SCOPE)
  else()
    string(CONCAT missing "GoogleTest was not found (on Debian: apt-get install libgtest-dev; "
                  "elsewhere, set GTest_DIR or CMAKE_PREFIX_PATH to its CMake package)")
    set(${variable} "${missing}" PARENT_SCOPE)
  endif()
endfunction()
