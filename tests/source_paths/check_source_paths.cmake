# Extracts the .rodata section of LIBRARY with OBJCOPY and fails if a string in it names SOURCE_DIR
# or BINARY_DIR, or if the relative names of the sources with checks are missing from it.
#   cmake -DOBJCOPY=... -DLIBRARY=... -DSOURCE_DIR=... -DBINARY_DIR=... -DWORK_DIR=... -P this
set(rodata ${WORK_DIR}/rodata.bin)
execute_process(COMMAND ${OBJCOPY} -O binary --only-section=.rodata ${LIBRARY} ${rodata}
                RESULT_VARIABLE status ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJCOPY} could not extract .rodata of ${LIBRARY}: ${error}")
endif()
file(STRINGS ${rodata} strings)

set(absolute)
foreach(string IN LISTS strings)
  foreach(tree IN ITEMS "${SOURCE_DIR}" "${BINARY_DIR}")
    string(FIND "${string}" "${tree}" position)
    if(NOT position EQUAL -1)
      list(APPEND absolute "${string}")
    endif()
  endforeach()
endforeach()
if(absolute)
  list(REMOVE_DUPLICATES absolute)
  list(JOIN absolute "\n  " absolute)
  message(FATAL_ERROR "${LIBRARY} names paths of the tree that built it:\n  ${absolute}")
endif()

# The names stand packed between other data, so they are looked for within the strings.
list(JOIN strings "\n" all_strings)
foreach(source IN ITEMS src/zvmf_linear_equation.cpp src/zvmf_quadratic_equation.cpp
                        interfaces/zvmf_double_i.h)
  string(FIND "${all_strings}" "${source}" position)
  if(position EQUAL -1)
    message(FATAL_ERROR "${LIBRARY} lacks the source name ${source} of its checks")
  endif()
endforeach()
