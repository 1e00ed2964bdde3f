# Installs the project into a fresh directory and runs the installed zvmf there, with no library
# search path set, so that it finds the installed libraries through its own run path. EMULATOR, if
# not empty, is the command that runs the target's programs in a cross build.
# Run as: cmake -DBUILD_DIR=<build> -DCONFIG=<config> -DPREFIX=<dir> -DVERSION=<version>
#         [-DEMULATOR=<command>] -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}"
                        --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE install_exit)
if(NOT install_exit EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${install_exit}")
endif()

unset(ENV{LD_LIBRARY_PATH})
set(program "${PREFIX}/bin/zvmf")
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
execute_process(COMMAND ${emulator} "${program}" --version OUTPUT_VARIABLE version_output
                ERROR_VARIABLE version_error RESULT_VARIABLE version_exit)
execute_process(COMMAND ${emulator} "${program}" solve 2 -3 1 OUTPUT_VARIABLE solve_output
                ERROR_VARIABLE solve_error RESULT_VARIABLE solve_exit)
if(NOT version_exit EQUAL 0 OR NOT version_output STREQUAL "zvmf ${VERSION} (package ZvMf)\n"
   OR NOT solve_exit EQUAL 0 OR NOT solve_output STREQUAL "n=2 x1=1 x2=2\n")
  message(FATAL_ERROR "the installed ${program} does not run:\n"
                      "--version: ${version_exit} [${version_output}] [${version_error}]\n"
                      "solve 2 -3 1: ${solve_exit} [${solve_output}] [${solve_error}]")
endif()
