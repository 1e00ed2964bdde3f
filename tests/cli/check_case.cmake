# Runs one case of the zvmf tool and compares its exit status, standard output and standard error
# with the expectations. EMULATOR, if not empty, is the command that runs the target's programs in
# a cross build.
# Run as: cmake -DZVMF=<zvmf> -DCASE=<case file> [-DEMULATOR=<command>] -P check_case.cmake
#
# The case file, written by zvmf_cli_case() in CMakeLists.txt, runs zvmf (through the emulator)
# into actual_exit, actual_stdout and actual_stderr, and sets expected_exit and, for each stream, expected_<stream>
# (exact text) or expected_<stream>_regex.
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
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
if(DEFINED unexpected_stdout_regex AND actual_stdout MATCHES "${unexpected_stdout_regex}")
  string(APPEND failures "stdout matches the regular expression it must not match\n"
                         "[${unexpected_stdout_regex}]\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}--- stdout:\n[${actual_stdout}]\n--- stderr:\n[${actual_stderr}]")
endif()
