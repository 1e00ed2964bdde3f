# Runs one case of the zvmf tool and compares its exit status, standard output and standard error
# with the expectations. Run as: cmake -DZVMF=<zvmf> -DCASE=<case file> -P check_case.cmake
#
# The case file, written by zvmf_cli_case() in CMakeLists.txt, runs zvmf into actual_exit,
# actual_stdout and actual_stderr, and sets expected_exit and, for each stream, expected_<stream>
# (exact text) or expected_<stream>_regex.
include("${CASE}")

set(failures "")
if(NOT actual_exit STREQUAL expected_exit)
  string(APPEND failures "exit status: expected ${expected_exit}, got ${actual_exit}\n")
endif()
foreach(stream stdout stderr)
  if(DEFINED expected_${stream}_regex)
    if(NOT actual_${stream} MATCHES "${expected_${stream}_regex}")
      string(APPEND failures "${stream} does not match the regular expression\n"
                             "[${expected_${stream}_regex}]\n")
    endif()
  elseif(NOT actual_${stream} STREQUAL expected_${stream})
    string(APPEND failures "${stream}: expected\n[${expected_${stream}}]\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}--- stdout:\n[${actual_stdout}]\n--- stderr:\n[${actual_stderr}]")
endif()
