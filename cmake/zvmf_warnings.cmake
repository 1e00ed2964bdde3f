# zvmf_warnings: the one warning set of the project's own code, which every target of the tree
# links PRIVATE: the library, the core stand-in, the tests, the fuzzer, the accuracy report, the
# benchmarks and the examples. With ZVMF_WERROR (on in CI) every warning is an error.
if(TARGET zvmf_warnings)
  return()
endif()
add_library(zvmf_warnings INTERFACE)
target_compile_options(zvmf_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                               $<$<BOOL:${ZVMF_WERROR}>:-Werror>)
