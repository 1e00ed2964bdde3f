# Configures the project afresh in WORK_DIR for one case of CMakeLists.txt, and for those that
# configure, builds it and checks what was built.
# Run as: cmake -DCASE=... -DCMAKE=... -DGENERATOR=... -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=...
#         -DCXX_FLAGS=... -P check_configure.cmake
cmake_minimum_required(VERSION 3.16)

# Runs the command into status and output (standard output and error together).
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE run_status OUTPUT_VARIABLE run_output
                  ERROR_VARIABLE run_output)
  set(status "${run_status}" PARENT_SCOPE)
  set(output "${run_output}" PARENT_SCOPE)
endfunction()

# configure(EXPECTED_STATUS MESSAGE SOURCE ARGUMENTS...): configures SOURCE in WORK_DIR; the
# configure must succeed (EXPECTED_STATUS 0) or fail (1), and its output must contain MESSAGE, the
# start of the project's message as CMake prints it (lines broken at blanks).
function(configure expected_status message source)
  file(REMOVE_RECURSE "${WORK_DIR}")
  run("${CMAKE}" -S "${source}" -B "${WORK_DIR}" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}"
      "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" ${ARGN})
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "configuring with ${ARGN} exited with ${status}, expected "
                        "${expected_status}:\n${output}")
  endif()
  string(REGEX REPLACE "[ \n]+" " " flowing "${output}")
  string(FIND "${flowing}" "${message}" position)
  if(position EQUAL -1)
    message(FATAL_ERROR "configuring with ${ARGN} did not say '${message}':\n${output}")
  endif()
endfunction()

function(build)
  run("${CMAKE}" --build "${WORK_DIR}")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the build failed:\n${output}")
  endif()
endfunction()

# expect_files(DIRECTORY PRESENT|ABSENT PATTERN...): files matching the patterns below DIRECTORY
# must exist, or none may.
function(expect_files directory presence)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${directory}" ${ARGN})
  if(presence STREQUAL "PRESENT" AND NOT found)
    message(FATAL_ERROR "no file in ${directory} matches ${ARGN}")
  elseif(presence STREQUAL "ABSENT" AND found)
    message(FATAL_ERROR "${directory} holds ${found}")
  endif()
endfunction()

set(no_googletest -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON)
set(googletest_missing "GoogleTest was not found (on Debian: apt-get install libgtest-dev;")
if(CASE STREQUAL "without_googletest")
  configure(0 "ZORVzvmf: the tests are left out: ${googletest_missing}" "${SOURCE_DIR}"
            ${no_googletest})
  # Not cached: the next configure looks for GoogleTest again.
  file(STRINGS "${WORK_DIR}/CMakeCache.txt" cached REGEX "^ZVMF_BUILD_TESTS:")
  if(cached)
    message(FATAL_ERROR "the choice to leave the tests out was cached: ${cached}")
  endif()
  build()
  expect_files("${WORK_DIR}" PRESENT "${WORK_DIR}/libZORVzvmf.so.*" "${WORK_DIR}/tools/zvmf/zvmf"
               "${WORK_DIR}/examples/zvmf_example")
  expect_files("${WORK_DIR}" ABSENT "${WORK_DIR}/tests/*")
elseif(CASE STREQUAL "tests_without_googletest")
  configure(1 "ZVMF_BUILD_TESTS is ON, but ${googletest_missing}" "${SOURCE_DIR}" ${no_googletest}
            -DZVMF_BUILD_TESTS=ON)
elseif(CASE STREQUAL "static_refused")
  configure(1 "ZORVzvmf is a shared library only, and BUILD_SHARED_LIBS=OFF asks for a static one. "
            "${SOURCE_DIR}" -DBUILD_SHARED_LIBS=OFF)
elseif(CASE STREQUAL "static_parent")
  configure(0 "ZORVzvmf: the parent project's BUILD_SHARED_LIBS=OFF does not apply to the library"
            "${SOURCE_DIR}/tests/subproject/parent" -DBUILD_SHARED_LIBS=OFF
            "-DZVMF_SOURCE_DIR=${SOURCE_DIR}")
  build()
  expect_files("${WORK_DIR}" PRESENT "${WORK_DIR}/zorvzvmf/libZORVzvmf.so.*")
  expect_files("${WORK_DIR}" ABSENT "${WORK_DIR}/*.a" "${WORK_DIR}/zorvzvmf/libZORVzvmf.a")
  run("${WORK_DIR}/zvmf_parent")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the parent's program failed (${status}):\n${output}")
  endif()
else()
  message(FATAL_ERROR "unknown CASE '${CASE}'")
endif()
