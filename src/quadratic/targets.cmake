# The instruction-set targets of the quadratic solver: the one table of them. The library compiles
# src/quadratic/target.cpp (solve) and target_batch.cpp (solve_batch) once for each target of the
# processor it is built for and, where there are several, binds ZvMfQuadraticEquation::solve and
# solve_batch at load to the first, best first, whose CPU features the processor has. The last
# target of a processor needs no feature.
#
#   NAME        the version's name: namespace zvmf_quadratic_NAME, and its name in tests, benchmarks
#               and CI
#   PROCESSOR   x86_64, aarch64, ... (CMake's processor name, normalised below), or any
#   LANES       how many equations the batch solver takes at once
#   OPERATIONS  the batch solver's operations: src/quadratic/operations_OPERATIONS.h
#   FEATURES    the CPU features it needs, as __builtin_cpu_supports names them
#   FLAGS       the compiler's flags for them
#
# Adding a target is adding its row, and an operations file where its instruction set is new.
#
# zvmf_quadratic_target(NAME PROCESSOR LANES OPERATIONS FEATURES FLAGS): one row.
set(ZVMF_QUADRATIC_TARGET_TABLE "")
macro(zvmf_quadratic_target name processor lanes operations features flags)
  list(APPEND ZVMF_QUADRATIC_TARGET_TABLE
       "${name}|${processor}|${lanes}|${operations}|${features}|${flags}")
endmacro()

#                     NAME     PROCESSOR LANES OPERATIONS
#                     FEATURES                                  FLAGS
zvmf_quadratic_target(avx512   x86_64    8     avx512
                      "avx avx2 fma avx512f avx512dq avx512vl"  "-mavx512f -mavx512dq -mavx512vl -mavx2 -mfma")
zvmf_quadratic_target(avx2     x86_64    4     avx2
                      "avx avx2 fma"                            "-mavx2 -mfma")
zvmf_quadratic_target(fma      x86_64    4     portable
                      "avx fma"                                 "-mavx -mfma")
# AArch64 has fused multiply-add in its base instruction set, which its compilation finds
# (__ARM_FEATURE_FMA): a version of its own, named for it.
zvmf_quadratic_target(aarch64  aarch64   4     portable
                      ""                                        "")
zvmf_quadratic_target(baseline any       4     portable
                      ""                                        "")

# The processor, as the table names it.
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" ZVMF_PROCESSOR)
if(ZVMF_PROCESSOR MATCHES "^(x86_64|amd64|x64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ZVMF_PROCESSOR x86_64)
elseif(ZVMF_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(ZVMF_PROCESSOR aarch64)
endif()

# The rows of this processor, in the table's order, up to the first that needs no feature.
set(ZVMF_QUADRATIC_TARGETS "")
set(_zvmf_target_rows "")
foreach(row IN LISTS ZVMF_QUADRATIC_TARGET_TABLE)
  string(REPLACE "|" ";" row_fields "${row}")
  list(GET row_fields 1 processor)
  if(processor STREQUAL "any" OR processor STREQUAL ZVMF_PROCESSOR)
    list(APPEND ZVMF_QUADRATIC_TARGETS "${row}")
    list(GET row_fields 4 features)
    if(features STREQUAL "")
      break()
    endif()
  endif()
endforeach()
# With several targets the library chooses between them at load; with one it binds it directly.
list(LENGTH ZVMF_QUADRATIC_TARGETS _zvmf_target_count)
if(_zvmf_target_count GREATER 1)
  set(ZVMF_QUADRATIC_DISPATCH 1)
else()
  set(ZVMF_QUADRATIC_DISPATCH 0)
endif()

# zvmf_add_quadratic_targets(): the object library of each target (zvmf_quadratic_NAME, listed in
# ZVMF_LIBRARY_OBJECTS) and the header that lists them for the sources, the tests and the
# benchmarks (quadratic/target_list.h in the build tree).
function(zvmf_add_quadratic_targets)
  set(list_macro "")
  set(names "")
  foreach(row IN LISTS ZVMF_QUADRATIC_TARGETS)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 2 lanes)
    list(GET fields 3 operations)
    list(GET fields 4 features)
    list(GET fields 5 flags)
    set(target zvmf_quadratic_${name})
    zvmf_add_library_objects(${target} src/quadratic/target.cpp src/quadratic/target_batch.cpp)
    target_compile_definitions(${target} PRIVATE ZVMF_QUADRATIC_TARGET=${target}
      ZVMF_QUADRATIC_LANES=${lanes}
      ZVMF_QUADRATIC_OPERATIONS="quadratic/operations_${operations}.h")
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # -Wno-psabi: GCC notes that vectors wider than the target's registers would be passed
    # differently by other compilations; the operations that take them have internal linkage.
    target_compile_options(${target} PRIVATE ${flags} -Wno-psabi)
    # The condition under which the processor runs the target.
    set(supported "")
    string(REPLACE " " ";" feature_list "${features}")
    foreach(feature IN LISTS feature_list)
      string(APPEND supported "__builtin_cpu_supports(\"${feature}\") && ")
    endforeach()
    string(APPEND supported "true")
    string(APPEND list_macro " \\\n  X(${name}, ${lanes}, \"${features}\", ${supported})")
    list(APPEND names ${name})
  endforeach()
  set(ZVMF_QUADRATIC_TARGET_LIST "${list_macro}")
  configure_file(${PROJECT_SOURCE_DIR}/src/quadratic/target_list.h.in
                 ${PROJECT_BINARY_DIR}/generated/quadratic/target_list.h @ONLY)
  set(ZVMF_LIBRARY_OBJECTS ${ZVMF_LIBRARY_OBJECTS} PARENT_SCOPE)
  set(ZVMF_QUADRATIC_TARGET_NAMES ${names} PARENT_SCOPE)
endfunction()
