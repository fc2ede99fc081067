# The Python that the tests and benchmarks run their scripts with, ZOVAN_PYTHON: the first python3
# on PATH that has Pillow, which several of them compare against. A Python of one's own earlier on
# PATH (pyenv, a virtualenv) often lacks it; then the system's, further on, is taken.
function(zovan_python_has_pillow result candidate)
  execute_process(COMMAND ${candidate} -c "import PIL" RESULT_VARIABLE status
                  OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

find_program(ZOVAN_PYTHON NAMES python3 VALIDATOR zovan_python_has_pillow)
if(NOT ZOVAN_PYTHON)
  message(FATAL_ERROR "No python3 with Pillow on PATH: the tests and benchmarks need one "
                      "(Debian's python3 and python3-pil; scripts/install-deps.sh installs both)")
endif()
