# The reference of the engine's exported interface, made from its public
# headers, and the check that every exported function explains itself:
#   cmake -DHEADER_DIR=engine/include/tesmira -DOUTPUT=tesmira-api.md -P api_reference.cmake
# Every declaration that carries TESMIRA_API (or default visibility) must
# have a comment on the lines right above it; one without stops the script
# with its file and line, which fails the build. The reference lists, header
# by header, the header's opening comment, the comments that stand alone (a
# group's conventions) and each exported function with its comment.
cmake_minimum_required(VERSION 3.20)

if(NOT HEADER_DIR OR NOT OUTPUT)
  message(FATAL_ERROR "usage: cmake -DHEADER_DIR=<folder> -DOUTPUT=<file.md> -P api_reference.cmake")
endif()

file(GLOB _headers ${HEADER_DIR}/*.h)
list(SORT _headers)

set(_out "# Tesmira engine: the exported interface\n\n")
string(APPEND _out "Made from the headers in `include/tesmira/` when the engine is built; "
  "the headers are the source. Records, codes and their layouts are in the headers themselves.\n")
set(_missing "")

foreach(_header IN LISTS _headers)
  get_filename_component(_name ${_header} NAME)
  file(READ ${_header} _text)
  # One list element per line: characters that CMake lists treat specially
  # are stood in for while the lines are walked.
  string(REPLACE "\\" "@BS@" _text "${_text}")
  string(REPLACE ";" "@SC@" _text "${_text}")
  string(REPLACE "[" "@LB@" _text "${_text}")
  string(REPLACE "]" "@RB@" _text "${_text}")
  string(REPLACE "\n" ";" _lines "${_text}")

  set(_comment "")    # the comment block just read
  set(_opening TRUE)  # still in the header's opening comment
  set(_declaration "")
  set(_declaredAt 0)
  set(_lineNo 0)
  foreach(_raw IN LISTS _lines)
    math(EXPR _lineNo "${_lineNo} + 1")
    string(REPLACE "@BS@" "\\" _raw "${_raw}")
    string(REPLACE "@SC@" ";" _raw "${_raw}")
    string(REPLACE "@LB@" "[" _raw "${_raw}")
    string(REPLACE "@RB@" "]" _raw "${_raw}")
    string(STRIP "${_raw}" _line)

    if(NOT _declaration STREQUAL "")
      string(APPEND _declaration "\n${_raw}")
      if(NOT _line MATCHES ";")
        continue()
      endif()
    elseif(_line MATCHES "^//")
      string(REGEX REPLACE "^// ?" "" _body "${_line}")
      if(_body MATCHES "^---- (.*[^ -]) *-*$")
        # A section marker: the comment below it starts afresh.
        string(APPEND _out "\n### ${CMAKE_MATCH_1}\n")
        set(_comment "")
      else()
        string(APPEND _comment "${_body}\n")
      endif()
      continue()
    elseif((_line MATCHES "TESMIRA_API" OR _line MATCHES "visibility\\(\"default\"\\)")
           AND NOT _line MATCHES "^#")
      set(_declaration "${_raw}")
      set(_declaredAt ${_lineNo})
      if(NOT _line MATCHES ";")
        continue()
      endif()
    else()
      # Any other line: a comment block before it stood alone.
      if(NOT _comment STREQUAL "")
        if(_opening)
          string(APPEND _out "\n## tesmira/${_name}\n\n${_comment}")
          set(_opening FALSE)
        elseif(_line STREQUAL "")
          string(APPEND _out "\n${_comment}")
        endif()
      elseif(_opening AND NOT _line STREQUAL "")
        string(APPEND _out "\n## tesmira/${_name}\n")
        set(_opening FALSE)
      endif()
      set(_comment "")
      continue()
    endif()

    # A whole declaration: its name, and the comment right above it.
    string(REGEX REPLACE "__attribute__\\(\\(.*\\)\\)" "" _bare "${_declaration}")
    string(REGEX REPLACE "TESMIRA_API" "" _bare "${_bare}")
    if(_bare MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \n]*\\(")
      set(_function "${CMAKE_MATCH_1}")
    elseif(_bare MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \n]*;")
      set(_function "${CMAKE_MATCH_1}")
    else()
      set(_function "?")
    endif()
    if(_comment STREQUAL "")
      string(APPEND _missing
        "${_header}:${_declaredAt}: ${_function} is exported without a comment above it\n")
    endif()
    string(APPEND _out "\n#### `${_function}`\n\n```c\n${_declaration}\n```\n\n${_comment}")
    set(_declaration "")
    set(_comment "")
  endforeach()
endforeach()

if(NOT _missing STREQUAL "")
  message(FATAL_ERROR "Every exported function is documented where it is declared "
    "(its result on success and failure, what it writes, who frees what):\n${_missing}")
endif()
file(WRITE ${OUTPUT}.tmp "${_out}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
