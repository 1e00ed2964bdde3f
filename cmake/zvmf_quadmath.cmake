# zvmf_quadmath: GCC's quad-precision library, for the reference arithmetic of the tests and the
# fuzzer. Its header lives in GCC's private include directory beside GCC's own intrinsic headers,
# which clang does not search; for clang that one header is copied to a directory of its own.
if(TARGET zvmf_quadmath)
  return()
endif()
add_library(zvmf_quadmath INTERFACE)
target_link_libraries(zvmf_quadmath INTERFACE quadmath)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  file(GLOB _zvmf_quadmath_headers /usr/lib/gcc/*/*/include/quadmath.h)
  if(NOT _zvmf_quadmath_headers)
    message(FATAL_ERROR "quadmath.h not found: install GCC's quad-precision library (libgcc-12-dev)")
  endif()
  list(GET _zvmf_quadmath_headers 0 _zvmf_quadmath_header)
  configure_file(${_zvmf_quadmath_header} ${CMAKE_BINARY_DIR}/quadmath/quadmath.h COPYONLY)
  target_include_directories(zvmf_quadmath SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/quadmath)
endif()
