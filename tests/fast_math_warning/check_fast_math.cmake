# Checks how ZORVzvmf meets fast-math, run as `cmake -P` by ctest.
#
# MODE=compile: compiles SOURCE with CXX, the include directories INCLUDE_DIRS (separated by "|")
#   and the space-separated FLAGS. The compilation must succeed; the header zvmf_double_i.h must
#   warn, naming ZVMF_ALLOW_FAST_MATH_CALLERS, if EXPECT_WARNING is true, and must not warn
#   otherwise.
# MODE=configure: configures the project in SOURCE_DIR in the throwaway directory WORK_DIR with FLAGS
#   as CMAKE_CXX_FLAGS. Configuring must fail with the message that names the flag.

# A warning that zvmf_double_i.h emits, located in that header, as GCC and Clang print it.
set(header_warning "zvmf_double_i\\.h:[0-9]+:[0-9]+: warning:[^\n]*")

if(MODE STREQUAL "compile")
  string(REPLACE "|" ";" include_dirs "${INCLUDE_DIRS}")
  set(include_flags)
  foreach(dir IN LISTS include_dirs)
    list(APPEND include_flags "-I${dir}")
  endforeach()
  separate_arguments(flags UNIX_COMMAND "${FLAGS}")
  execute_process(
    COMMAND "${CXX}" ${STD_FLAG} ${include_flags} ${flags} -fsyntax-only "${SOURCE}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "compiling with '${FLAGS}' failed:\n${output}")
  endif()
  if(EXPECT_WARNING)
    if(NOT output MATCHES "${header_warning}ZVMF_ALLOW_FAST_MATH_CALLERS")
      message(FATAL_ERROR "no fast-math warning from zvmf_double_i.h with '${FLAGS}':\n${output}")
    endif()
  elseif(output MATCHES "${header_warning}")
    message(FATAL_ERROR "zvmf_double_i.h warns with '${FLAGS}':\n${output}")
  endif()
elseif(MODE STREQUAL "configure")
  file(REMOVE_RECURSE "${WORK_DIR}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}" -G "${GENERATOR}"
            "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${FLAGS}"
            -DZVMF_BUILD_TESTS=OFF -DZVMF_BUILD_EXAMPLES=OFF
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  file(REMOVE_RECURSE "${WORK_DIR}")
  if(result EQUAL 0)
    message(FATAL_ERROR "the project configured with CMAKE_CXX_FLAGS='${FLAGS}':\n${output}")
  endif()
  if(NOT output MATCHES "refuses to build with '${FLAGS}'")
    message(FATAL_ERROR "configuring failed without naming '${FLAGS}':\n${output}")
  endif()
else()
  message(FATAL_ERROR "MODE must be compile or configure, not '${MODE}'")
endif()
