# Packages of the installation, made by cpack in the build directory's packages/:
#   Debian packages, installed under /usr, one for each component of cmake/install-rules.cmake, as
#   Debian splits a library: libzorvzvmf1 (runtime), libzorvzvmf-dev (development), zorvzvmf-tools
#   (the tool), python3-zorvzvmf (the Python package, where it is built) and, when the library was
#   built against the stand-in core library, zorvzv-stand-in. Each depends on the packages it needs at their own version; only a build
#   against the stand-in depends on zorvzv-stand-in, and only it makes that package.
#   A .tar.gz of the whole installation.
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_PACKAGE_VENDOR "The ZORVzvmf authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Read by cpack for each generator: the Debian packages' own synopses (below).
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_generator_settings.cmake)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)  # a component's DEPENDS become "name (= version)"
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The ZORVzvmf authors")
# The C and C++ runtime, and a host core library that a package holds, as dpkg-shlibdeps finds
# them. It looks for this project's own libraries in the build tree, where it learns only that no
# installed package holds them: the dependencies on them come from the components.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(ZVMF_USE_HOST_CORE)
  get_filename_component(_zvmf_core_dir "${ZVMF_HOST_CORE_LIBRARY}" DIRECTORY)
else()
  set(_zvmf_core_dir ${PROJECT_BINARY_DIR}/core)
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR} ${_zvmf_core_dir})
# The shlibs files, so that packages built against the libraries depend on this version or later.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(_zvmf_soversion ${PROJECT_VERSION_MAJOR})

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libzorvzvmf${_zvmf_soversion})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzorvzvmf-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TOOL_PACKAGE_NAME zorvzvmf-tools)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION math)
if(TARGET zvmf_python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zorvzvmf)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # The extension is built for this minor version of Python and against this NumPy's C API, which
  # later NumPy versions of the same ABI keep.
  math(EXPR _zvmf_next_python_minor "${Python3_VERSION_MINOR} + 1")
  string(REGEX MATCH "^[0-9]+\\.[0-9]+" _zvmf_numpy_version "${Python3_NumPy_VERSION}")
  string(CONCAT CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
         "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), "
         "python3 (<< ${Python3_VERSION_MAJOR}.${_zvmf_next_python_minor}), "
         "python3-numpy (>= 1:${_zvmf_numpy_version})")
endif()
set(CPACK_DEBIAN_CORE_STAND_IN_PACKAGE_NAME zorvzv-stand-in)
set(CPACK_DEBIAN_CORE_STAND_IN_PACKAGE_SECTION libs)

# Each package's description: a synopsis of its own, the line that apt lists, then what it holds
# (cmake/cpack_generator_settings.cmake keeps CPackDeb from putting the shared summary first).
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "ZORVzvmf double-precision numerics, shared library\n${PROJECT_DESCRIPTION}. The shared library that programs and modules load.")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
    "ZORVzvmf double-precision numerics, development files\nThe headers of ZORVzvmf, the link to its shared library, its CMake package and its pkg-config file.")
set(CPACK_DEBIAN_TOOL_DESCRIPTION
    "zvmf, the ZORVzvmf solvers and tolerance tests from the shell\nThe command-line tool zvmf: quadratic and linear equations, classification of doubles and tolerance tests of ZORVzvmf.")
set(CPACK_DEBIAN_CORE_STAND_IN_DESCRIPTION
    "Stand-in for the host application's core library ZORVzv\nZvString and the assertion hook, for machines without the host. It clashes with the host's own core library.")

# The archive holds the whole installation.
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

include(CPack)

set(_zvmf_core_component "")
if(NOT ZVMF_USE_HOST_CORE)
  set(_zvmf_core_component core_stand_in)
  string(CONCAT _zvmf_description "Stand-in for the host application's core library ZORVzv "
         "(ZvString and the assertion hook), for machines without the host. It clashes with the "
         "host's own.")
  cpack_add_component(core_stand_in DISPLAY_NAME "ZORVzv stand-in"
    DESCRIPTION "${_zvmf_description}")
endif()
cpack_add_component(runtime DISPLAY_NAME "ZORVzvmf library"
  DESCRIPTION "${PROJECT_DESCRIPTION}: the shared library"
  DEPENDS ${_zvmf_core_component})
cpack_add_component(development DISPLAY_NAME "ZORVzvmf development files"
  DESCRIPTION "${PROJECT_DESCRIPTION}: headers, CMake package and pkg-config file"
  DEPENDS runtime ${_zvmf_core_component})
if(TARGET zvmf_python)
  cpack_add_component(python DISPLAY_NAME "zvmf for Python"
    DESCRIPTION "${PROJECT_DESCRIPTION}: the Python package zvmf, NumPy ufuncs"
    DEPENDS runtime)
endif()
if(TARGET zvmf)
  cpack_add_component(tool DISPLAY_NAME "zvmf"
    DESCRIPTION "zvmf, the solvers, classification and tolerance tests of ZORVzvmf from the shell"
    DEPENDS runtime)
endif()
