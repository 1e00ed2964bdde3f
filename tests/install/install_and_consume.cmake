# Installs a build of the library into a prefix and builds and runs a consumer against that
# installation, in one of three steps:
#   STEP=install       cmake --install BUILD_DIR into PREFIX (a fresh directory)
#   STEP=cmake_package build the consumer with find_package(ZORVzvmf) and run it
#   STEP=pkg_config    compile the consumer with the flags from pkg-config, once with -std=c++17 and
#                      once with -std=c++20 before them, and run it
#   STEP=version_requests  find_package(ZORVzvmf X.Y) finds the installation for X.0 and for this
#                      version, and not for the next minor version or the next major one
#   STEP=pkg_config_c  compile the C consumer with C (the C compiler) as C11 with -pedantic, and its
#                      C++ twin, with the flags from pkg-config, and run both: same output
#   STEP=python        import the installed Python package zvmf with PYTHON (the interpreter) and
#                      solve 2 - 3x + x^2 = 0; PYTHON_DIR is the package directory below PREFIX
# Further variables: CMAKE (the cmake program), CXX and CXX_FLAGS (compiler and flags of the build),
# LIBDIR and DOCDIR (the library and documentation directories below PREFIX), VERSION (the
# project's), CONSUMER_DIR (its sources), WORK_DIR (scratch space), PKG_CONFIG (the pkg-config
# program), EMULATOR (the command that runs the target's programs in a cross build, or empty).
# C programs get CXX_FLAGS too: a sanitizer runtime of the library's build must come first in them
# as well. Without STEP=install the other steps consume an existing installation in PREFIX, such
# as an unpacked package.
cmake_minimum_required(VERSION 3.16)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${status}): ${command}")
  endif()
endfunction()

# Runs the consumer with the installed libraries, not those of the build tree.
function(run_consumer executable)
  run(${CMAKE} -E env "LD_LIBRARY_PATH=${PREFIX}/${LIBDIR}" ${emulator} "${executable}")
endfunction()

separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE "${PREFIX}")
  run(${CMAKE} --install "${BUILD_DIR}" --prefix "${PREFIX}")
  foreach(file IN ITEMS "${DOCDIR}/LICENSE" include/ZORVzvmf/zvmf_version.h)
    if(NOT EXISTS "${PREFIX}/${file}")
      message(FATAL_ERROR "the installation lacks ${file}")
    endif()
  endforeach()

elseif(STEP STREQUAL "cmake_package")
  set(consumer_build "${WORK_DIR}/cmake_package")
  file(REMOVE_RECURSE "${consumer_build}")
  run(${CMAKE} -S "${CONSUMER_DIR}" -B "${consumer_build}" -DCMAKE_BUILD_TYPE=Release
      "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_PREFIX_PATH=${PREFIX}"
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "-DZVMF_EXPECTED_VERSION=${VERSION}")
  # The package must come from the installation.
  file(STRINGS "${consumer_build}/CMakeCache.txt" package_dir REGEX "^ZORVzvmf_DIR:")
  if(NOT package_dir STREQUAL "ZORVzvmf_DIR:PATH=${PREFIX}/${LIBDIR}/cmake/ZORVzvmf")
    message(FATAL_ERROR "find_package(ZORVzvmf) found '${package_dir}', not the installation")
  endif()
  run(${CMAKE} --build "${consumer_build}")
  run_consumer("${consumer_build}/zvmf_consumer")

elseif(STEP STREQUAL "pkg_config" OR STEP STREQUAL "pkg_config_c")
  if(NOT PKG_CONFIG)
    message(FATAL_ERROR "pkg-config was not found when the build was configured")
  endif()
  set(ENV{PKG_CONFIG_PATH} "${PREFIX}/${LIBDIR}/pkgconfig")
  execute_process(COMMAND "${PKG_CONFIG}" --cflags --libs ZORVzvmf
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know ZORVzvmf in ${PREFIX}/${LIBDIR}/pkgconfig")
  endif()
  execute_process(COMMAND "${PKG_CONFIG}" --modversion ZORVzvmf
                  OUTPUT_VARIABLE pc_version OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT pc_version STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config gives version '${pc_version}', expected '${VERSION}'")
  endif()
  separate_arguments(pkg_config_flags UNIX_COMMAND "${flags}")
  # Every directory that the flags name must lie in the installation.
  foreach(flag IN LISTS pkg_config_flags)
    if(flag MATCHES "^-[IL](.*)$")
      get_filename_component(directory "${CMAKE_MATCH_1}" ABSOLUTE)
      string(FIND "${directory}/" "${PREFIX}/" position)
      if(NOT position EQUAL 0)
        message(FATAL_ERROR "pkg-config gives '${flags}': ${flag} is not in the installation "
                            "${PREFIX}")
      endif()
    endif()
  endforeach()
  file(MAKE_DIRECTORY "${WORK_DIR}")
  if(STEP STREQUAL "pkg_config_c")
    # The C interface answers as the C++ interface does, bit for bit.
    set(outputs "")
    foreach(program IN ITEMS "${C};-std=c11;-pedantic;-Wall;-Wextra;-Werror;c_consumer.c"
                             "${CXX};-std=c++17;cpp_answers.cpp")
      list(POP_BACK program source)
      set(executable "${WORK_DIR}/${source}.exe")
      run(${program} ${cxx_flags} "${CONSUMER_DIR}/${source}" ${pkg_config_flags} -o "${executable}")
      execute_process(COMMAND ${CMAKE} -E env "LD_LIBRARY_PATH=${PREFIX}/${LIBDIR}" ${emulator}
                              "${executable}"
                      OUTPUT_VARIABLE output RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "${executable} failed (${status}):\n${output}")
      endif()
      list(APPEND outputs "${output}")
    endforeach()
    list(GET outputs 0 c_output)
    list(GET outputs 1 cpp_output)
    if(NOT c_output STREQUAL cpp_output)
      message(FATAL_ERROR "the C interface answers\n${c_output}\nthe C++ interface\n${cpp_output}")
    endif()
    message(STATUS "the C11 consumer answers as the C++ one:\n${c_output}")
    return()
  endif()
  # The caller chooses the language standard, at least C++17: the flags of pkg-config, which come
  # after the caller's, must not override it.
  foreach(standard IN ITEMS "17|201703L" "20|202002L")
    string(REPLACE "|" ";" standard "${standard}")
    list(GET standard 0 std)
    list(GET standard 1 cplusplus)
    set(executable "${WORK_DIR}/pkg_config_consumer_cxx${std}")
    run("${CXX}" ${cxx_flags} -std=c++${std} -DZVMF_EXPECTED_CPLUSPLUS=${cplusplus}
        "-DZVMF_EXPECTED_VERSION=\"${VERSION}\"" "${CONSUMER_DIR}/consumer.cpp" ${pkg_config_flags}
        -o "${executable}")
    run_consumer("${executable}")
  endforeach()

elseif(STEP STREQUAL "version_requests")
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)" major_minor "${VERSION}")
  set(major ${CMAKE_MATCH_1})
  set(minor ${CMAKE_MATCH_2})
  math(EXPR next_minor "${minor} + 1")
  math(EXPR next_major "${major} + 1")
  foreach(request IN ITEMS "${major}.0|TRUE" "${major}.${minor}|TRUE" "${major}.${next_minor}|FALSE"
                           "${next_major}.0|FALSE")
    string(REPLACE "|" ";" request "${request}")
    list(GET request 0 requested)
    list(GET request 1 accepted)
    set(project_dir "${WORK_DIR}/version_request_${requested}")
    file(REMOVE_RECURSE "${project_dir}")
    file(WRITE "${project_dir}/CMakeLists.txt"
         "cmake_minimum_required(VERSION 3.16)\nproject(ZvMfVersionRequest LANGUAGES CXX)\n"
         "find_package(ZORVzvmf ${requested} REQUIRED)\n")
    # A language, so that find_package knows the multiarch directory lib/<architecture>.
    execute_process(COMMAND ${CMAKE} -S "${project_dir}" -B "${project_dir}/build"
                            "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_PREFIX_PATH=${PREFIX}"
                            -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(accepted AND NOT status EQUAL 0)
      message(FATAL_ERROR "find_package(ZORVzvmf ${requested}) rejects version ${VERSION}:\n${output}")
    elseif(NOT accepted AND NOT output MATCHES
           "considered but not accepted:[^,]*ZORVzvmfConfig\\.cmake, version: ${VERSION}")
      message(FATAL_ERROR "find_package(ZORVzvmf ${requested}) does not reject the installed "
                          "version ${VERSION} as incompatible:\n${output}")
    endif()
  endforeach()

elseif(STEP STREQUAL "python")
  execute_process(
    COMMAND ${CMAKE} -E env "PYTHONPATH=${PREFIX}/${PYTHON_DIR}" "${PYTHON}" -c
            "import zvmf; print(zvmf.__file__); print(zvmf.quadratic_roots(2.0, -3.0, 1.0))"
    OUTPUT_VARIABLE output RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT output MATCHES "^${PREFIX}/${PYTHON_DIR}/zvmf/__init__.py\n\\(2, 1.0, 2.0\\)\n$")
    message(FATAL_ERROR "the installed Python package gives (${status}):\n${output}")
  endif()

else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
