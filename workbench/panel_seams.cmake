# The panels of the workbench's main window reach it through the roles the
# window plays for them (ui/host_<role>.h) only, and each panel only through
# the roles it is declared below to use. The build stops, naming the file and
# line, when a window source other than the main window's own
# (main_window*.cpp/.h, main.cpp, tesmira_windows.h):
#   - includes main_window.h,
#   - includes a role header (host_<role>.h) or names a role's interface that
#     its panel is not declared to use; a source not declared below uses none;
# and when a panel's source (one declared below, or one that includes a role
# header):
#   - searches widgets or walks up to their parents, whatever it starts from:
#     findChild, findChildren, parentWidget(). A panel is handed what it works
#     on; it finds nothing;
#   - includes another panel's header (one declared below, or the dependence
#     or ZoziVor panel's), or names a way into another panel that the window
#     no longer gives (the retired role IWindowParts, the window's
#     DependencePanel(), ZoziVorPanel() and Window(), a call on the window
#     as a dialog parent, DialogParent()->..., the dependence panel's
#     ShowMatrixCheckBox and AddEditMenuItems, the ZoziVor panel's mitArrange
#     and ArrangeSeparator). What a panel needs of another is a role's call.
# A panel's sources are <panel>.cpp and <panel>.h.
#   cmake -DUI_DIR=workbench/ui -DSTAMP=<file> -P panel_seams.cmake
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST) in script mode
if(NOT UI_DIR OR NOT STAMP)
  message(FATAL_ERROR "usage: cmake -DUI_DIR=<folder> -DSTAMP=<file> -P panel_seams.cmake")
endif()

# The roles: header host_<role>.h declares interface <type>; IPanelViews,
# which the core asks of the window too, is declared in services.h.
set(_role_window IHostWindow)    # the window, workbench, settings, program folder
set(_role_views IPanelViews)     # the panel shown, view and Save button updates
set(_role_lists IObjectLists)    # the variable and formula lists and selection
set(_role_menus IWindowMenus)    # menus, toolbar places, the lists' toolbars
set(_role_report IReportPane)    # the report pane
set(_role_files IFileCommands)   # File menu commands and Options
set(_role_editor IEditorFrame)   # the editor frame of the list shown
set(_role_commands IListCommands) # the lists' commands
set(_role_edits IPanelEdits)     # the dependence and ZoziVor panels in the Edit menu
set(_role_matrix IMatrixView)    # the dependence panel's matrix view before a run
set(_role_links ILinkManagerPlace) # the link manager while it is open
set(_roles window views lists menus report files editor commands edits matrix links)

# The roles each panel uses.
set(_uses_buttons_bar views lists files editor commands)
set(_uses_formula_frame window lists commands)
set(_uses_variable_frame window lists commands)
set(_uses_launch_commands window views menus)
set(_uses_link_manager window views lists files links)
set(_uses_list_editing window views lists menus files editor edits)
set(_uses_run_commands window views lists menus report files commands matrix)
set(_uses_zozivor_panel window views menus)

# The panels whose headers no other panel includes: the declared ones and the
# two the window keeps to itself.
set(_walled dependence_panel zozivor_panel)
get_cmake_property(_variables VARIABLES)
foreach(_variable IN LISTS _variables)
  if(_variable MATCHES "^_uses_(.+)$")
    list(APPEND _walled ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES _walled)
# The ways into another panel that the window no longer gives: to every
# panel, and to every panel but the one whose members they name.
set(_retired "IWindowParts" "DependencePanel[ \t]*\\(" "ZoziVorPanel[ \t]*\\("
    "Window[ \t]*\\([ \t]*\\)" "DialogParent[ \t]*\\([ \t]*\\)[ \t]*->")
set(_retired_dependence_panel ShowMatrixCheckBox AddEditMenuItems)
set(_retired_zozivor_panel mitArrange ArrangeSeparator)

set(_types_regex "")
foreach(_role IN LISTS _roles)
  list(APPEND _types_regex ${_role_${_role}})
endforeach()
list(JOIN _types_regex "|" _types_regex)

file(GLOB _files ${UI_DIR}/*.cpp ${UI_DIR}/*.h)
set(_found "")
set(_searches "")
set(_undeclared "")
set(_reaches "")
foreach(_file IN LISTS _files)
  get_filename_component(_name ${_file} NAME)
  get_filename_component(_stem ${_file} NAME_WE)
  if(_name MATCHES "^main_window" OR _name MATCHES "^(main\\.cpp|tesmira_windows\\.h)$"
     OR _name MATCHES "^host_[a-z]+\\.h$")
    continue()
  endif()
  set(_uses ${_uses_${_stem}})
  file(STRINGS ${_file} _lines)
  set(_panel FALSE)
  if(DEFINED _uses_${_stem})
    set(_panel TRUE)
  else()
    file(READ ${_file} _text)
    if(_text MATCHES "#include \"host_[a-z]+\\.h\"")
      set(_panel TRUE)
    endif()
  endif()
  set(_retired_here ${_retired})
  foreach(_owner dependence_panel zozivor_panel)
    if(NOT _owner STREQUAL _stem)
      list(APPEND _retired_here ${_retired_${_owner}})
    endif()
  endforeach()
  list(JOIN _retired_here "|" _retired_regex)
  set(_retired_regex "(^|[^A-Za-z0-9_])(${_retired_regex})")
  set(_number 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _number "${_number} + 1")
    if(_line MATCHES "#include \"main_window\\.h\"")
      string(APPEND _found "\n  ${_name}:${_number}: ${_line}")
    endif()
    if(_panel AND _line MATCHES "(^|[^A-Za-z0-9_])(findChild|findChildren|parentWidget)[ \t]*[(<]"
       AND NOT _line MATCHES "^[ \t]*//")
      string(APPEND _searches "\n  ${_name}:${_number}: ${_line}")
    endif()
    if(_panel AND NOT _line MATCHES "^[ \t]*//")
      if(_line MATCHES "#include \"([a-z_]+)\\.h\"" AND CMAKE_MATCH_1 IN_LIST _walled
         AND NOT CMAKE_MATCH_1 STREQUAL _stem)
        string(APPEND _reaches "\n  ${_name}:${_number}: ${_line}")
      elseif(_line MATCHES "${_retired_regex}")
        string(APPEND _reaches "\n  ${_name}:${_number}: ${_line}")
      endif()
    endif()
    if(_line MATCHES "#include \"host_([a-z]+)\\.h\"")
      if(NOT CMAKE_MATCH_1 IN_LIST _uses)
        string(APPEND _undeclared "\n  ${_name}:${_number}: ${_line}")
      endif()
    endif()
    # Every role interface the line names must be one of the panel's.
    set(_rest "${_line}")
    while(_rest MATCHES "(^|[^A-Za-z0-9_])(${_types_regex})([^A-Za-z0-9_]|$)")
      set(_type ${CMAKE_MATCH_2})
      set(_declared FALSE)
      foreach(_role IN LISTS _uses)
        if(_role_${_role} STREQUAL _type)
          set(_declared TRUE)
        endif()
      endforeach()
      if(NOT _declared)
        string(APPEND _undeclared "\n  ${_name}:${_number}: ${_line}")
        break()
      endif()
      string(FIND "${_rest}" "${_type}" _at)
      string(LENGTH "${_type}" _length)
      math(EXPR _at "${_at} + ${_length}")
      string(SUBSTRING "${_rest}" ${_at} -1 _rest)
    endwhile()
  endforeach()
endforeach()
set(_message "")
if(_found)
  string(APPEND _message "A panel reaches the main window's widgets directly; "
                         "use the roles the window hands it (ui/host_*.h):${_found}\n")
endif()
if(_searches)
  string(APPEND _message "A panel searches the window's widgets or walks up to their parents; "
                         "let the window hand it what it works on:${_searches}\n")
endif()
if(_reaches)
  string(APPEND _message "A panel reaches into another panel; "
                         "ask the window through a role for what it needs:${_reaches}\n")
endif()
if(_undeclared)
  string(APPEND _message "A panel uses a role of the main window it is not declared to use "
                         "(the table in workbench/panel_seams.cmake):${_undeclared}\n")
endif()
if(_message)
  message(FATAL_ERROR "${_message}")
endif()
file(WRITE ${STAMP} "")
