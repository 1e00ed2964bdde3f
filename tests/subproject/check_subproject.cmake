# Configures, builds and runs the parent project in PARENT_DIR, which embeds the library in
# SOURCE_DIR, in the fresh directory WORK_DIR with the compiler CXX and CMAKE_CXX_FLAGS CXX_FLAGS
# and no build type. WARNED_FLAG is the fast-math flag that the library's configure-time warning
# must name, or empty when there must be no such warning. With HEADER_WARNS true, the inline
# tolerance tests must warn in the parent's source and nowhere else; otherwise nowhere.
# Run as: cmake -DCMAKE=... -DGENERATOR=... -DSOURCE_DIR=... -DPARENT_DIR=... -DWORK_DIR=...
#         -DCXX=... -DCXX_FLAGS=... -DWARNED_FLAG=... -DHEADER_WARNS=... -P check_subproject.cmake
cmake_minimum_required(VERSION 3.16)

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
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DZVMF_SOURCE_DIR=${SOURCE_DIR}")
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
