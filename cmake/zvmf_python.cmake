# zvmf_find_python(MISSING): finds Python 3 with its headers (Debian's python3-dev) and NumPy
# (python3-numpy) for the Python package, and sets MISSING to what is not there, or to "" when
# all is. The interpreter is Python3_EXECUTABLE when given; otherwise the first python3 on PATH
# that imports NumPy, and else /usr/bin/python3: Debian's Python packages serve
# /usr/bin/python3, and another python3 (a virtual environment, pyenv) may come first on PATH.
# A macro, so that the Python3:: targets and variables are the caller's.
macro(zvmf_find_python missing)
  if(NOT Python3_EXECUTABLE)
    string(REPLACE ":" ";" _zvmf_path "$ENV{PATH}")
    foreach(_zvmf_candidate IN LISTS _zvmf_path ITEMS /usr/bin)
      if(EXISTS "${_zvmf_candidate}/python3")
        execute_process(COMMAND "${_zvmf_candidate}/python3" -c "import numpy"
                        RESULT_VARIABLE _zvmf_status OUTPUT_QUIET ERROR_QUIET)
        if(_zvmf_status EQUAL 0)
          set(Python3_EXECUTABLE "${_zvmf_candidate}/python3" CACHE FILEPATH
              "The Python interpreter of the Python package, one with NumPy")
          break()
        endif()
      endif()
    endforeach()
  endif()
  find_package(Python3 3.7 QUIET COMPONENTS Interpreter Development.Module NumPy)
  set(${missing} "")
  if(NOT Python3_Interpreter_FOUND OR NOT Python3_NumPy_FOUND)
    set(${missing} "no Python 3 with NumPy was found (Debian: python3-numpy)")
  elseif(NOT Python3_Development.Module_FOUND)
    set(${missing} "${Python3_EXECUTABLE} has no headers for extensions (Debian: python3-dev)")
  endif()
endmacro()
