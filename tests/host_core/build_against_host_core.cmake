# cmake -DSOURCE_DIR=... -DBINARY_DIR=... -DCXX_COMPILER=... -DCXX_FLAGS=... -DBUILD_TYPE=...
#       -DCORE_INCLUDE_DIR=... -DCORE_LIBRARY=... -P build_against_host_core.cmake
# The compiler and flags are those of the surrounding build, so that a sanitized core library
# meets a sanitized program.
cmake_minimum_required(VERSION 3.16)

# Stops the test, removing the host's temporary directory first.
function(fail message)
  file(REMOVE_RECURSE "${host}")
  message(FATAL_ERROR "${message}")
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    fail("'${ARGN}' failed (${status}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# The host's core library lies outside the project, as a real one would: a temporary directory
# holds its headers and library.
string(RANDOM LENGTH 12 suffix)
set(host "/tmp/zvmf-host-core-${suffix}")
file(MAKE_DIRECTORY "${host}/include" "${host}/lib")
file(GLOB headers "${CORE_INCLUDE_DIR}/*.h")
file(COPY ${headers} DESTINATION "${host}/include")
get_filename_component(library_name "${CORE_LIBRARY}" NAME)
file(COPY "${CORE_LIBRARY}" DESTINATION "${host}/lib" FOLLOW_SYMLINK_CHAIN)

file(REMOVE_RECURSE "${BINARY_DIR}")
run(${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${BINARY_DIR}" "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}"
    -DZVMF_USE_HOST_CORE=ON "-DZVMF_HOST_CORE_INCLUDE_DIR=${host}/include"
    "-DZVMF_HOST_CORE_LIBRARY=${host}/lib/${library_name}" -DZVMF_BUILD_TESTS=OFF
    -DZVMF_BUILD_EXAMPLES=ON)
run(${CMAKE_COMMAND} --build "${BINARY_DIR}")
run(${CMAKE_COMMAND} --install "${BINARY_DIR}" --prefix "${host}/installed")
file(GLOB_RECURSE stand_in "${BINARY_DIR}/core/libZORVzv.so*" "${host}/installed/*libZORVzv.so*")
if(stand_in)
  fail("the stand-in core library was built or installed although the host's was given: ${stand_in}")
endif()
run(${CMAKE_COMMAND} -E env "LD_LIBRARY_PATH=${host}/lib" "${BINARY_DIR}/examples/zvmf_example")
if(NOT output MATCHES "2 root\\(s\\) 1 2")
  fail("the example solved 2 - 3x + x^2 = 0 wrongly:\n${output}")
endif()
file(REMOVE_RECURSE "${host}")
