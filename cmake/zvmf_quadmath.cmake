# zvmf_quadmath: GCC's quad-precision library, for the reference arithmetic of the tests and the
# fuzzer (tests/reference/quad.h). Its header lives in GCC's private include directory beside GCC's
# own intrinsic headers, which clang does not search; for clang that one header is copied to a
# directory of its own. The compiler names the header of the GCC installation it uses:
# -print-file-name searches that installation's directories, and echoes the name unchanged when the
# file is not there.
if(TARGET zvmf_quadmath)
  return()
endif()
add_library(zvmf_quadmath INTERFACE)
# Where long double is binary128 (64-bit Arm Linux), it is the quad type and needs no library
# (tests/reference/quad.h); GCC has no libquadmath there.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#include <cfloat>
static_assert(LDBL_MANT_DIG == 113, \"long double is binary128\");
int main() { return 0; }" ZVMF_LONG_DOUBLE_IS_QUAD)
if(ZVMF_LONG_DOUBLE_IS_QUAD)
  return()
endif()
target_link_libraries(zvmf_quadmath INTERFACE quadmath)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include/quadmath.h
                  OUTPUT_VARIABLE _zvmf_quadmath_header OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${_zvmf_quadmath_header}" OR NOT EXISTS "${_zvmf_quadmath_header}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} finds no quadmath.h: install GCC's quad-precision "
                        "library (libgcc-12-dev)")
  endif()
  configure_file(${_zvmf_quadmath_header} ${CMAKE_BINARY_DIR}/quadmath/quadmath.h COPYONLY)
  target_include_directories(zvmf_quadmath SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/quadmath)
endif()
