# Read by cpack for each of its generators (CPACK_PROJECT_CONFIG_FILE of cmake/packaging.cmake).
# Each Debian package's description begins with a synopsis of its own
# (CPACK_DEBIAN_<COMPONENT>_DESCRIPTION); CPackDeb would put the summary of the whole project, the
# same for all four packages, before it.
if(CPACK_GENERATOR STREQUAL "DEB")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
endif()
