# The installation, in components that the packages split along (cmake/packaging.cmake):
#   runtime        libZORVzvmf.so.1 and the license
#   development    the headers, the libZORVzvmf.so link, the CMake package and the pkg-config file
#   tool           the zvmf command-line tool
#   python         the Python package zvmf (python/CMakeLists.txt)
#   core_stand_in  the stand-in core library libZORVzv.so.1, its link and its headers; none with
#                  ZVMF_USE_HOST_CORE, where the host supplies its own
# `cmake --install` installs all of them; `--component NAME` one.
include(CMakePackageConfigHelpers)
set(ZVMF_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/ZORVzvmf)
set(ZVMF_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/ZORVzvmf)

install(TARGETS ZORVzvmf EXPORT ZORVzvmfTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  PUBLIC_HEADER DESTINATION ${ZVMF_INCLUDE_DIR} COMPONENT development
  INCLUDES DESTINATION ${ZVMF_INCLUDE_DIR})
# The host's core library is exported as the interface target that names it, and installs nothing.
if(ZVMF_USE_HOST_CORE)
  install(TARGETS ZORVzv EXPORT ZORVzvmfTargets)
else()
  install(TARGETS ZORVzv EXPORT ZORVzvmfTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT core_stand_in
    PUBLIC_HEADER DESTINATION ${ZVMF_INCLUDE_DIR} COMPONENT core_stand_in)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}  # share/doc/ZORVzvmf
        COMPONENT runtime)

install(EXPORT ZORVzvmfTargets NAMESPACE ZORVzvmf:: DESTINATION ${ZVMF_CMAKE_DIR}
        COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZORVzvmfConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ZORVzvmfConfig.cmake INSTALL_DESTINATION ${ZVMF_CMAKE_DIR})
# find_package(ZORVzvmf X.Y) accepts this version when it has the major version X and a minor
# version of at least Y.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZORVzvmfConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZORVzvmfConfig.cmake
              ${PROJECT_BINARY_DIR}/ZORVzvmfConfigVersion.cmake
        DESTINATION ${ZVMF_CMAKE_DIR} COMPONENT development)
# The pkg-config file finds the prefix relative to itself, so it stays right for
# `cmake --install --prefix` and for a relocated installation.
file(RELATIVE_PATH ZVMF_PC_PREFIX_FROM_PCFILEDIR "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(${PROJECT_SOURCE_DIR}/cmake/ZORVzvmf.pc.in ${PROJECT_BINARY_DIR}/ZORVzvmf.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/ZORVzvmf.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)

if(TARGET zvmf)
  # The installed tool finds the installed libraries relative to itself, and a host core library
  # outside the install tree where it was linked.
  file(RELATIVE_PATH _zvmf_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set_target_properties(zvmf PROPERTIES
    INSTALL_RPATH "$ORIGIN/${_zvmf_bin_to_lib}"
    INSTALL_RPATH_USE_LINK_PATH ON)
  install(TARGETS zvmf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
endif()
