# zvmf_warnings: the one warning set of the project's own code, which every target of the tree
# links PRIVATE: the library, the core stand-in, the tests, the fuzzer, the accuracy report, the
# benchmarks and the examples. With ZVMF_WERROR (on in CI) every warning is an error.
#   -Wundef: a macro that a compilation forgets to define, such as ZVMF_QUADRATIC_DISPATCH in
#     `#if ZVMF_QUADRATIC_DISPATCH`, is reported instead of read as 0.
#   -Wconversion, -Wsign-conversion, -Wdouble-promotion: every conversion that may change a value,
#     and every implicit widening of a floating-point type (clang reports double to __float128 in
#     the references, where the widening is meant and written out).
#   -Wold-style-cast: casts say which conversion they make.
#   -Wcast-align: GCC checks only with =strict on a target that allows unaligned access, as x86-64
#     does; clang checks with the plain option and does not know =strict.
#   -Wshadow: a name that hides another, such as a parameter hiding a member.
if(TARGET zvmf_warnings)
  return()
endif()
add_library(zvmf_warnings INTERFACE)
target_compile_options(zvmf_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wdouble-promotion
  -Wold-style-cast -Wundef $<IF:$<CXX_COMPILER_ID:GNU>,-Wcast-align=strict,-Wcast-align>
  $<$<BOOL:${ZVMF_WERROR}>:-Werror>)
