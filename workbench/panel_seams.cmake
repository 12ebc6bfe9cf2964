# The panels of the workbench's main window reach it through IPanelHost
# (ui/panel_host.h) only. A window source other than the main window's own
# (main_window*.cpp/.h, main.cpp, tesmira_windows.h) that includes
# main_window.h, or looks a part of the window up by object name through
# Window(), stops the build, naming the file and line.
#   cmake -DUI_DIR=workbench/ui -DSTAMP=<file> -P panel_seams.cmake
if(NOT UI_DIR OR NOT STAMP)
  message(FATAL_ERROR "usage: cmake -DUI_DIR=<folder> -DSTAMP=<file> -P panel_seams.cmake")
endif()
file(GLOB _files ${UI_DIR}/*.cpp ${UI_DIR}/*.h)
set(_found "")
foreach(_file IN LISTS _files)
  get_filename_component(_name ${_file} NAME)
  if(_name MATCHES "^main_window" OR _name MATCHES "^(main\\.cpp|tesmira_windows\\.h)$")
    continue()
  endif()
  file(STRINGS ${_file} _lines)
  set(_number 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _number "${_number} + 1")
    if(_line MATCHES "#include \"main_window\\.h\"" OR _line MATCHES "Window\\(\\)(\\.|->)findChild")
      string(APPEND _found "\n  ${_name}:${_number}: ${_line}")
    endif()
  endforeach()
endforeach()
if(_found)
  message(FATAL_ERROR "A panel reaches the main window's widgets directly; "
                      "use the services of IPanelHost (ui/panel_host.h):${_found}")
endif()
file(WRITE ${STAMP} "")
