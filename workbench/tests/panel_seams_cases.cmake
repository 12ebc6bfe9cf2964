# Feeds the seam check (panel_seams.cmake) one case at a time, from the third
# line of a panel's source, and expects it to refuse or pass each as the
# cases file says; a refused case must be named with its file and first line.
#   cmake -DCHECK=<panel_seams.cmake> -DCASES=<file> -DWORK=<folder> -P panel_seams_cases.cmake
if(NOT CHECK OR NOT CASES OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DCHECK=<script> -DCASES=<file> -DWORK=<folder> -P ...")
endif()
file(STRINGS ${CASES} _cases)
set(_faults "")
set(_count 0)
foreach(_case IN LISTS _cases)
  if(NOT _case MATCHES "^(refuse|pass) (.*)$")
    continue()
  endif()
  set(_expect ${CMAKE_MATCH_1})
  set(_text "${CMAKE_MATCH_2}")
  # "\n" in a case: the case goes on on the next line.
  string(REPLACE "\\n" "\n" _text "${_text}")
  math(EXPR _count "${_count} + 1")
  set(_folder ${WORK}/case_${_count})
  file(REMOVE_RECURSE ${_folder})
  file(MAKE_DIRECTORY ${_folder})
  file(WRITE ${_folder}/variable_frame.cpp
       "// A case of the seam check.\n#include \"host_window.h\"\n${_text}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DUI_DIR=${_folder} -DSTAMP=${_folder}/stamp
                          -P ${CHECK}
                  RESULT_VARIABLE _result OUTPUT_VARIABLE _out ERROR_VARIABLE _out)
  if(_expect STREQUAL "refuse")
    # A case of one line is named by its number; one of more lines, by any
    # of its own.
    if(_text MATCHES "\n")
      string(REGEX MATCH "variable_frame\\.cpp:([3-9]|[1-9][0-9]+): " _named "${_out}")
      set(_named "${_named}-")
      string(FIND "${_named}" "variable_frame" _named)
    else()
      string(FIND "${_out}" "variable_frame.cpp:3: " _named)
    endif()
    if(_result EQUAL 0 OR _named EQUAL -1)
      string(APPEND _faults "\n  passed, should be refused: ${_text}")
    endif()
  elseif(NOT _result EQUAL 0)
    string(APPEND _faults "\n  refused, should pass: ${_text}\n${_out}")
  endif()
  file(REMOVE_RECURSE ${_folder})
endforeach()
if(_count EQUAL 0)
  message(FATAL_ERROR "No cases read from ${CASES}")
endif()
if(_faults)
  message(FATAL_ERROR "The seam check answered ${_count} cases wrongly:${_faults}")
endif()
message(STATUS "The seam check answered all ${_count} cases")
