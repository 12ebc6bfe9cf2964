# The panels of the workbench's main window reach the window only through the
# roles it plays for them (ui/host_<role>.h; each role an object of its own,
# ui/main_window_roles.h, so that no cast from one finds the window), and one
# another only through the roles a panel plays (the list editing's commands,
# the button bar's Delete button, ..., each an object of its own too, so that
# no cast from it finds the panel); each panel only through the roles it
# is declared below to use or play. An include is matched by the last component of its path
# ("../ui/main_window.h" is main_window.h). The build stops, naming the file
# and line, when a window source other than the main window's own
# (main_window*.cpp/.h, main.cpp, tesmira_windows.h):
#   - includes main_window*.h (the window and its role objects) or
#     tesmira_windows.h,
#   - includes a role header (host_<role>.h) or names a role's interface that
#     its panel is not declared to use or play; a source not declared below
#     uses none;
#   - calls the workbench's face of the window (TWorkbench::Ui(), the core's
#     alone): what a source needs of the window is a role's call;
# and when a panel's source (one declared below, or one that includes a role
# header):
#   - searches widgets or walks up to their parents or to the top-level
#     widgets, whatever it starts from: findChild, findChildren,
#     parentWidget(), parent(), children(), window(), topLevelWidget(),
#     nativeParentWidget(), windowHandle(), and the application's lists of
#     windows and widgets (topLevelWidgets, allWidgets, activeWindow,
#     activeModalWidget, widgetAt, focusWindow, ...), the widget with the
#     focus (focusWidget, focusObject; the window role tells it, to compare
#     with), the focus chain and the grabbers, and the sender of a signal
#     (sender()). A panel is handed what it works on; it finds nothing;
#   - names the main window (TFrmTesmiraMain, QMainWindow), the workbench's
#     face of it (IWorkbenchUi), the whole workbench that has the face
#     (TWorkbench: a panel holds TPanelWorkbench, which converts to it for
#     the core's commands) or its role objects (TWindowRoles, ...);
#     casts to a role, casts a role it holds (the host's member or a name
#     of one: w_.Edits, views_, host), or casts away a const (const_cast);
#   - does anything with the window it is handed as a dialog parent but
#     hand it straight into a call or a constructor: a cast around
#     it, a call on it (DialogParent()->...), a call that reaches it by name or
#     event (QMetaObject::invokeMethod, connect, sendEvent, postEvent,
#     QTimer::singleShot, installEventFilter), or keeping it (in a variable,
#     returned, chosen by ?:). These are read by statement: a statement
#     split over lines is read whole and named by its first line;
#   - includes another panel's header (one declared below, or the dependence
#     or ZoziVor panel's), or names a way into another panel that the window
#     no longer gives (the retired role IWindowParts, the window's
#     DependencePanel(), ZoziVorPanel() and Window(), the dependence panel's
#     ShowMatrixCheckBox and AddEditMenuItems, the ZoziVor panel's mitArrange
#     and ArrangeSeparator). What a panel needs of another is a role's call.
# A panel's sources are <panel>.cpp and <panel>.h. A line's comment (text
# after "//" outside a string or character literal) and the literals'
# contents are not read.
#   cmake -DUI_DIR=workbench/ui -DSTAMP=<file> -P panel_seams.cmake
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST) in script mode
cmake_policy(SET CMP0007 NEW)  # lists keep their empty elements (blank lines)
if(NOT UI_DIR OR NOT STAMP)
  message(FATAL_ERROR "usage: cmake -DUI_DIR=<folder> -DSTAMP=<file> -P panel_seams.cmake")
endif()

# The roles: header host_<role>.h declares interface <type>; IPanelViews,
# which the core asks of the window too, is declared in services.h.
# Played by the main window:
set(_role_window IHostWindow)    # the window, workbench, settings, program folder
set(_role_views IPanelViews)     # the panel shown, view and Save button updates
set(_role_lists IObjectLists)    # the variable and formula lists and selection
set(_role_menus IWindowMenus)    # menus, toolbar places, the lists' toolbars
set(_role_report IReportPane)    # the report pane
set(_role_files IFileCommands)   # File menu commands and Options
set(_role_links ILinkManagerPlace) # the link manager while it is open
# Played by the panels:
set(_role_editor IEditorFrame)   # an editor frame; the router's: the frame of the list shown
set(_role_commands IListCommands) # the lists' commands
set(_role_help IHelpTopic)       # the help topic of the control with the focus
set(_role_bar IButtonBar)        # the button bar's Delete button
set(_role_graph IGraphEdits)     # the ZoziVor graph in the Edit menu
set(_role_edits IDependenceEdits) # the dependence panel's Edit menu items
set(_role_matrix IMatrixView)    # the dependence panel's matrix view before a run
set(_roles window views lists menus report files links editor commands help bar graph edits
    matrix)

# The roles each panel uses.
set(_uses_buttons_bar views lists files editor commands)
set(_uses_editor_frames views)
set(_uses_formula_frame window lists commands bar help)
set(_uses_variable_frame window lists commands bar)
set(_uses_launch_commands window views menus)
set(_uses_link_manager window views lists files links)
set(_uses_list_editing window views lists menus files editor graph edits)
set(_uses_run_commands window views lists menus report files commands matrix)
set(_uses_zozivor_panel window views menus)
set(_uses_dependence_panel views)
# The roles each panel plays for the others.
set(_plays_buttons_bar bar)
set(_plays_editor_frames editor)
set(_plays_formula_frame editor)
set(_plays_variable_frame editor)
set(_plays_launch_commands help)
set(_plays_list_editing commands)
set(_plays_zozivor_panel graph)
set(_plays_dependence_panel edits matrix)

# The panels whose headers no other panel includes: the declared ones and the
# two the window keeps to itself.
set(_walled dependence_panel zozivor_panel)
get_cmake_property(_variables VARIABLES)
foreach(_variable IN LISTS _variables)
  if(_variable MATCHES "^_(uses|plays)_(.+)$")
    list(APPEND _walled ${CMAKE_MATCH_2})
  endif()
endforeach()
list(REMOVE_DUPLICATES _walled)
# The ways into another panel that the window no longer gives: to every
# panel, and to every panel but the one whose members they name.
set(_retired "IWindowParts" "DependencePanel[ \t]*\\(" "ZoziVorPanel[ \t]*\\("
    "Window[ \t]*\\([ \t]*\\)" "DialogParent[ \t]*\\([ \t]*\\)[ \t]*->")
set(_retired_dependence_panel ShowMatrixCheckBox AddEditMenuItems)
set(_retired_zozivor_panel mitArrange ArrangeSeparator)
# Searches and walks: a call of one of these names (the first ones without
# arguments, as QObject and QWidget have them).
set(_walks_up parentWidget parent children window topLevelWidget nativeParentWidget
    windowHandle sender nextInFocusChain previousInFocusChain focusProxy)
set(_walks findChild findChildren topLevelWidgets topLevelWindows allWidgets allWindows
    activeWindow activeModalWidget activePopupWidget focusWindow widgetAt topLevelAt
    focusWidget focusObject keyboardGrabber mouseGrabber)
list(JOIN _walks_up "|" _walks_up)
list(JOIN _walks "|" _walks)
set(_walks_regex "(^|[^A-Za-z0-9_])((${_walks_up})[ \t]*\\([ \t]*\\)|(${_walks})[ \t]*[(<])|QWidget[ \t]*::[ \t]*find[ \t]*\\(")
# The main window named, its face to the workbench, the whole workbench
# (which has that face; a panel holds TPanelWorkbench), its role objects, or
# a const cast away.
set(_window_regex "(^|[^A-Za-z0-9_])(TFrmTesmiraMain|QMainWindow|IWorkbenchUi|TWorkbench|TWindowRoles?|TWindow[A-Za-z]*Role|PanelRoles|const_cast)([^A-Za-z0-9_]|$)")
# Read by statement: the window a panel is handed cast to anything (by a
# named cast or a C-style one), or handed to a call that reaches it by name
# or event.
set(_cast_regex "_cast[ \t]*<.*>[ \t]*\\(.*DialogParent[ \t]*\\(|\\([ \t]*[A-Za-z_:]+[ \t]*\\*[ \t]*\\)[ \t]*[(]?[ \t]*[A-Za-z0-9_.>-]*DialogParent[ \t]*\\(")
set(_reflect_regex "(^|[^A-Za-z0-9_])(invokeMethod|connect|disconnect|sendEvent|postEvent|singleShot|installEventFilter|removeEventFilter)[ \t]*(<.*>)?[ \t]*\\(.*DialogParent[ \t]*\\(")
# DialogParent() handed straight into a call or a constructor; any other
# place of it in a statement keeps or passes on the window.
set(_parent_argument_regex "([(,])[ \t]*([A-Za-z_][A-Za-z0-9_]*[ \t]*(\\.|->)[ \t]*)*DialogParent[ \t]*\\([ \t]*\\)[ \t]*([,)])")
# The workbench's face of the window (TWorkbench::Ui()): the core calls it,
# no window source.
set(_ui_regex "(^|[^A-Za-z0-9_])Ui[ \t]*\\(")
# A cast of a role a panel holds: its operand a host's role member
# (w_.Edits, main_.Host) or a name of one (views_, host), whole.
set(_role_names "[Hh]ost|[Vv]iews|[Ll]ists|[Mm]enus|[Rr]eport|[Ff]iles|[Ll]inks|[Ee]ditor|[Cc]ommands|[Hh]elp|[Bb]ar|[Gg]raph|[Ee]dits|[Mm]atrix")
set(_role_operand "[(][ \t]*[&*]?[ \t]*([A-Za-z_][A-Za-z0-9_]*[ \t]*(\\.|->)[ \t]*)*(${_role_names})_?[ \t]*[)]")
set(_from_role_regex "_cast[ \t]*<.*>[ \t]*${_role_operand}|[(][ \t]*[A-Za-z_:]+[ \t]*[*&][ \t]*[)][ \t]*[&*]?[ \t]*([A-Za-z_][A-Za-z0-9_]*[ \t]*(\\.|->)[ \t]*)*(${_role_names})_?([^A-Za-z0-9_.(-]|$)")
# A cast to a role: it finds nothing (each role is an object of its own);
# built below from the roles' interfaces.
# An include's name: the last component of its path.
set(_include_regex "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*/)?([^\"/>]+)[\">]")

set(_types_regex "")
foreach(_role IN LISTS _roles)
  list(APPEND _types_regex ${_role_${_role}})
endforeach()
list(JOIN _types_regex "|" _types_regex)
set(_role_cast_regex "_cast[ \t]*<[^;]*(${_types_regex})|\\([ \t]*(const[ \t]+)?(${_types_regex})[ \t]*[*&][ \t]*\\)")
# A string or character literal, whose content is not code.
set(_literal_regex "\"([^\"\\\\]|\\\\.)*\"|'([^'\\\\]|\\\\.)*'")
# file(STRINGS) would join lines whose square brackets pair across them:
# the lines are split here, their brackets and semicolons held as other
# characters meanwhile.
string(ASCII 1 _semicolon)
string(ASCII 2 _open_bracket)
string(ASCII 3 _close_bracket)

file(GLOB _files ${UI_DIR}/*.cpp ${UI_DIR}/*.h)
set(_found "")
set(_searches "")
set(_window "")
set(_undeclared "")
set(_reaches "")
set(_face "")
foreach(_file IN LISTS _files)
  get_filename_component(_name ${_file} NAME)
  get_filename_component(_stem ${_file} NAME_WE)
  if(_name MATCHES "^main_window" OR _name MATCHES "^(main\\.cpp|tesmira_windows\\.h)$"
     OR _name MATCHES "^host_[a-z]+\\.h$")
    continue()
  endif()
  set(_uses ${_uses_${_stem}} ${_plays_${_stem}})
  file(READ ${_file} _text)
  string(REPLACE ";" "${_semicolon}" _text "${_text}")
  string(REPLACE "[" "${_open_bracket}" _text "${_text}")
  string(REPLACE "]" "${_close_bracket}" _text "${_text}")
  string(REPLACE "\n" ";" _lines "${_text}")
  list(LENGTH _lines _count)
  set(_panel FALSE)
  if(DEFINED _uses_${_stem} OR DEFINED _plays_${_stem})
    set(_panel TRUE)
  else()
    foreach(_line IN LISTS _lines)
      if(_line MATCHES "${_include_regex}" AND CMAKE_MATCH_2 MATCHES "^host_[a-z]+\\.h$")
        set(_panel TRUE)
      endif()
    endforeach()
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
  set(_statement "")
  foreach(_line IN LISTS _lines)
    math(EXPR _number "${_number} + 1")
    string(REPLACE "${_semicolon}" ";" _line "${_line}")
    string(REPLACE "${_open_bracket}" "[" _line "${_line}")
    string(REPLACE "${_close_bracket}" "]" _line "${_line}")
    set(_included "")
    if(_line MATCHES "${_include_regex}")
      set(_included "${CMAKE_MATCH_2}")
    endif()
    # The code of the line: without the literals' contents, then without
    # its comment.
    string(REGEX REPLACE "${_literal_regex}" "\"\"" _code "${_line}")
    string(REGEX REPLACE "//.*$" "" _code "${_code}")
    set(_at "\n  ${_name}:${_number}: ${_line}")
    if(_included MATCHES "^(main_window[a-z_]*|tesmira_windows)\\.h$")
      string(APPEND _found "${_at}")
    endif()
    if(_code MATCHES "${_ui_regex}")
      string(APPEND _face "${_at}")
    endif()
    if(_panel AND _code MATCHES "${_walks_regex}")
      string(APPEND _searches "${_at}")
    endif()
    if(_panel AND (_code MATCHES "${_window_regex}" OR _code MATCHES "${_role_cast_regex}"))
      string(APPEND _window "${_at}")
    endif()
    # The statement so far, ended by ";", "{" or "}" (or the file's end);
    # what is done with the window handed as a dialog parent is read in
    # whole statements, named by their first line.
    if(_panel AND NOT _code MATCHES "^[ \t]*(#.*)?$")
      if(_statement STREQUAL "")
        set(_statement_at "${_at}")
      else()
        string(APPEND _statement_at "\n    ${_line}")
      endif()
      string(APPEND _statement " ${_code}")
    endif()
    if(_statement MATCHES "[;{}]" OR (_number EQUAL _count AND NOT _statement STREQUAL ""))
      set(_kept "${_statement}")
      while(_kept MATCHES "${_parent_argument_regex}")
        string(REGEX REPLACE "${_parent_argument_regex}" "\\1@\\4" _kept "${_kept}")
      endwhile()
      if(_statement MATCHES "${_cast_regex}" OR _statement MATCHES "${_reflect_regex}"
         OR _kept MATCHES "DialogParent" OR _statement MATCHES "${_from_role_regex}")
        string(APPEND _window "${_statement_at}")
      endif()
      set(_statement "")
    endif()
    if(_panel)
      string(REGEX REPLACE "\\.h$" "" _included_stem "${_included}")
      if(_included AND _included_stem IN_LIST _walled AND NOT _included_stem STREQUAL _stem)
        string(APPEND _reaches "${_at}")
      elseif(_code MATCHES "${_retired_regex}")
        string(APPEND _reaches "${_at}")
      endif()
    endif()
    if(_included MATCHES "^host_([a-z]+)\\.h$")
      if(NOT CMAKE_MATCH_1 IN_LIST _uses)
        string(APPEND _undeclared "${_at}")
      endif()
    endif()
    # Every role interface the line names must be one of the panel's.
    set(_rest "${_code}")
    while(_rest MATCHES "(^|[^A-Za-z0-9_])(${_types_regex})([^A-Za-z0-9_]|$)")
      set(_type ${CMAKE_MATCH_2})
      set(_declared FALSE)
      foreach(_role IN LISTS _uses)
        if(_role_${_role} STREQUAL _type)
          set(_declared TRUE)
        endif()
      endforeach()
      if(NOT _declared)
        string(APPEND _undeclared "${_at}")
        break()
      endif()
      string(FIND "${_rest}" "${_type}" _pos)
      string(LENGTH "${_type}" _length)
      math(EXPR _pos "${_pos} + ${_length}")
      string(SUBSTRING "${_rest}" ${_pos} -1 _rest)
    endwhile()
  endforeach()
endforeach()
set(_message "")
if(_found)
  string(APPEND _message "A panel reaches the main window's widgets directly; "
                         "use the roles the window hands it (ui/host_*.h):${_found}\n")
endif()
if(_searches)
  string(APPEND _message "A panel searches the window's widgets or walks up to their parents "
                         "or the top-level widgets; let the window hand it what it works "
                         "on:${_searches}\n")
endif()
if(_window)
  string(APPEND _message "A panel names the main window, its face to the workbench, the whole "
                         "workbench (TWorkbench) or its role objects, casts to a role or from "
                         "one, or does more with the window it is handed than hand it straight "
                         "into a call or a constructor; use the roles the window hands it "
                         "(ui/host_*.h):${_window}\n")
endif()
if(_face)
  string(APPEND _message "A window source calls the workbench's face of the window (Ui()), "
                         "which is the core's; ask the roles it is handed "
                         "(ui/host_*.h):${_face}\n")
endif()
if(_reaches)
  string(APPEND _message "A panel reaches into another panel; "
                         "ask for what it needs through a role:${_reaches}\n")
endif()
if(_undeclared)
  string(APPEND _message "A panel uses a role it is not declared to use or play "
                         "(the tables in workbench/panel_seams.cmake):${_undeclared}\n")
endif()
if(_message)
  message(FATAL_ERROR "${_message}")
endif()
file(WRITE ${STAMP} "")
