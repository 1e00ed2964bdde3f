# Runs PROGRAM, through EMULATOR if that is not empty, and checks that it exits with 0, prints
# EXPECTED on standard output and nothing on standard error.
# Run as: cmake -DPROGRAM=<program> -DEXPECTED=<text> [-DEMULATOR=<command>] -P check_output.cmake
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
execute_process(COMMAND ${emulator} "${PROGRAM}" RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT output STREQUAL EXPECTED OR NOT errors STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} exited with ${status}, printed\n[${output}]\nand on standard "
                      "error\n[${errors}]\nexpected\n[${EXPECTED}]")
endif()
