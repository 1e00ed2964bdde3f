# Checks the dynamic symbols that a shared library defines: those of this package (names with
# ZvMf or VELTRAN, and the C interface's functions, which begin with zvmf_) must be exactly the
# ones listed in a file, one demangled name a line, and no other symbol may be defined apart from
# a few that the linker itself adds.
#   cmake -DNM=<nm> -DLIBRARY=<libZORVzvmf.so> -DEXPECTED=<expected_exports.txt> -P check_exports.cmake
cmake_minimum_required(VERSION 3.16)

foreach(variable NM LIBRARY EXPECTED)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "check_exports.cmake needs -D${variable}=...")
  endif()
endforeach()
if(NOT NM)
  message(FATAL_ERROR "nm was not found when the build was configured; install binutils and "
                      "configure again")
endif()

# Section boundary symbols that GNU gold defines in every shared object it links.
set(linker_symbols __bss_start _edata _end)

execute_process(COMMAND "${NM}" -DC --defined-only "${LIBRARY}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} -DC --defined-only ${LIBRARY} failed (${status}): ${errors}")
endif()

set(ours "")
set(foreign "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  if(line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
    message(FATAL_ERROR "unexpected line from nm: '${line}'")
  endif()
  set(name "${CMAKE_MATCH_1}")
  if(name MATCHES "^__odr_asan")
    continue()  # AddressSanitizer's marker beside each exported variable, absent from real builds
  endif()
  if(name MATCHES "ZvMf|VELTRAN|^zvmf_")
    list(APPEND ours "${name}")
  elseif(NOT name IN_LIST linker_symbols)
    list(APPEND foreign "${name}")
  endif()
endforeach()

file(STRINGS "${EXPECTED}" expected)
set(missing ${expected})
set(unexpected ${ours})
if(ours)
  list(REMOVE_ITEM missing ${ours})
endif()
if(expected)
  list(REMOVE_ITEM unexpected ${expected})
endif()

set(report "")
foreach(kind missing unexpected foreign)
  if(${kind})
    list(SORT ${kind})
    list(JOIN ${kind} "\n  " names)
    string(APPEND report "\n${kind}:\n  ${names}")
  endif()
endforeach()
if(report)
  message(FATAL_ERROR "the dynamic symbols of ${LIBRARY} differ from ${EXPECTED}"
                      " (missing: listed but not exported; unexpected: exported but not listed;"
                      " foreign: exported and not of this package)${report}")
endif()
list(LENGTH ours count)
message(STATUS "${LIBRARY} exports exactly the ${count} listed symbols")
