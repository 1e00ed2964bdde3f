# Configures, builds and runs the parent project in PARENT_DIR, which embeds the library in
# SOURCE_DIR, in the fresh directory WORK_DIR with the compiler CXX, CMAKE_CXX_FLAGS CXX_FLAGS and
# the build type BUILD_TYPE (may be empty). WARNED_FLAG is the fast-math flag that the library's
# configure-time warning must name, or empty when there must be no such warning. With HEADER_WARNS
# true, the inline tolerance tests must warn in the parent's source and nowhere else; otherwise
# nowhere. LIBRARY_LEVEL and PARENT_LEVEL are the optimisation levels, the last -O flag, of every
# compile command of the library's own sources and of the parent's: a flag such as -O1, "none" for
# no -O flag, or "release" for the one of the parent's CMAKE_CXX_FLAGS_RELEASE, which the library
# must then announce at configure time.
# Run as: cmake -DCMAKE=... -DGENERATOR=... -DSOURCE_DIR=... -DPARENT_DIR=... -DWORK_DIR=...
#         -DCXX=... -DCXX_FLAGS=... -DBUILD_TYPE=... -DWARNED_FLAG=... -DHEADER_WARNS=...
#         -DLIBRARY_LEVEL=... -DPARENT_LEVEL=... -P check_subproject.cmake
cmake_minimum_required(VERSION 3.20)  # string(JSON)

# Runs the command; its standard output and error together come back in `output`.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${status}): ${command}\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
run("${CMAKE}" -S "${PARENT_DIR}" -B "${WORK_DIR}" -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}"
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}"
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "-DZVMF_SOURCE_DIR=${SOURCE_DIR}")
string(CONCAT release_notice "ZORVzvmf: no build type chosen, so the library's own targets are "
       "compiled with the release flags")
string(FIND "${output}" "${release_notice}" release_notice_position)
if(LIBRARY_LEVEL STREQUAL "release")
  file(STRINGS "${WORK_DIR}/CMakeCache.txt" release_flags REGEX "^CMAKE_CXX_FLAGS_RELEASE:")
  string(REGEX MATCH "(^|[ =])(-O[^ ]*)" release_level "${release_flags}")
  set(LIBRARY_LEVEL "${CMAKE_MATCH_2}")
  if(NOT LIBRARY_LEVEL)
    message(FATAL_ERROR "no -O flag in the parent's ${release_flags}")
  endif()
  string(REGEX MATCHALL "[^\n]*${release_notice}[^\n]*" notices "${output}")
  list(LENGTH notices notice_count)
  if(NOT notice_count EQUAL 1)
    message(FATAL_ERROR "expected one line '${release_notice} ...' when configuring:\n${output}")
  endif()
elseif(NOT release_notice_position EQUAL -1)
  message(FATAL_ERROR "the library takes the release flags although the parent chose:\n${output}")
endif()

# The optimisation level of each compile command: the library's sources (src/, core/src/) must have
# LIBRARY_LEVEL, the parent's program PARENT_LEVEL.
file(READ "${WORK_DIR}/compile_commands.json" commands)
string(JSON command_count LENGTH "${commands}")
math(EXPR last_command "${command_count} - 1")
set(library_sources 0)
set(parent_sources 0)
foreach(i RANGE ${last_command})
  string(JSON file GET "${commands}" ${i} file)
  string(JSON command GET "${commands}" ${i} command)
  string(FIND "${file}" "${SOURCE_DIR}/src/" in_library)
  string(FIND "${file}" "${SOURCE_DIR}/core/src/" in_core)
  if(in_library EQUAL 0 OR in_core EQUAL 0)
    set(expected "${LIBRARY_LEVEL}")
    math(EXPR library_sources "${library_sources} + 1")
  elseif(file MATCHES "/parent\\.cpp$")
    set(expected "${PARENT_LEVEL}")
    math(EXPR parent_sources "${parent_sources} + 1")
  else()
    continue()
  endif()
  string(REGEX MATCHALL "(^| )-O[^ ]*" levels "${command}")
  list(POP_BACK levels level)
  string(STRIP "${level}" level)
  if(NOT level)
    set(level none)
  endif()
  if(NOT level STREQUAL expected)
    message(FATAL_ERROR "${file} is compiled with the optimisation level ${level}, expected "
                        "${expected}:\n${command}")
  endif()
endforeach()
if(library_sources EQUAL 0 OR NOT parent_sources EQUAL 1)
  message(FATAL_ERROR "compile_commands.json holds ${library_sources} sources of the library and "
                      "${parent_sources} of the parent")
endif()
set(configure_warning "ZORVzvmf: the parent project's '${WARNED_FLAG}' does not apply")
string(FIND "${output}" "${configure_warning}" warning_position)
if(WARNED_FLAG AND warning_position EQUAL -1)
  message(FATAL_ERROR "no warning naming '${WARNED_FLAG}' when configuring:\n${output}")
elseif(NOT WARNED_FLAG AND output MATCHES "ZORVzvmf: the parent project's")
  message(FATAL_ERROR "a fast-math warning without fast-math flags:\n${output}")
endif()

# One job, so that each warning stands beside the include chain of its own source file.
run("${CMAKE}" --build "${WORK_DIR}" -j 1)
# (The text up to the first semicolon: a semicolon in a match would split it into two list items.)
string(REGEX MATCHALL "zvmf_double_i\\.h:[0-9]+:[0-9]+: warning:[^\n;]*fast-math"
       header_warnings "${output}")
list(LENGTH header_warnings header_warning_count)
if(HEADER_WARNS)
  # Only the parent's program is compiled with fast-math; every source of the library includes
  # zvmf_double.h too and must not warn.
  if(NOT header_warning_count EQUAL 1 OR NOT output MATCHES "from [^\n]*parent\\.cpp:")
    message(FATAL_ERROR "expected one fast-math warning from zvmf_double_i.h, in parent.cpp; "
                        "got ${header_warning_count}:\n${output}")
  endif()
elseif(NOT header_warning_count EQUAL 0)
  message(FATAL_ERROR "zvmf_double_i.h warns:\n${output}")
endif()

run("${WORK_DIR}/zvmf_parent")
message(STATUS "${output}")
