# Fails when a caller outside the GUI layer passes a bare number as the
# attribute of gui_app_set/get, gui_menu_set/get, gui_control_set/get,
# gui_cursor_set/get or gui_window_set/get, or of the host table's app_set,
# app_get and cursor_set that stand for them below the GUI layer: the
# numbers are the GUI layer's interface, and every caller names them with
# the constants of toolbox/core/gui_attributes.h so that a reader sees which
# attribute is meant.
#
#   cmake -DROOT=<source tree> -P check_gui_attributes.cmake
if(NOT ROOT)
  message(FATAL_ERROR "ROOT (the source tree) is not given")
endif()

file(GLOB_RECURSE sources LIST_DIRECTORIES false
     "${ROOT}/toolbox/*.cpp" "${ROOT}/toolbox/*.h"
     "${ROOT}/editor/*.cpp" "${ROOT}/editor/*.h"
     "${ROOT}/tests/*.cpp" "${ROOT}/tests/*.h"
     "${ROOT}/bench/*.cpp" "${ROOT}/bench/*.h"
     "${ROOT}/tools/*.cpp" "${ROOT}/tools/*.h")

# The attribute is the first argument of the application calls and the
# second of the others; a first argument may hold two levels of brackets.
set(app_call [=[(gui_|[.>])app_[gs]et\([ 	
]*[-+]?[0-9]+]=])
set(object_call [=[(gui_(menu|control|cursor|window)|[.>]cursor)_[gs]et\(([^(),]|\(([^()]|\([^()]*\))*\))*,[ 	
]*[-+]?[0-9]+]=])

set(found "")
set(scanned 0)
foreach(file IN LISTS sources)
  string(FIND "${file}" "${ROOT}/toolbox/gui/" in_gui)
  if(in_gui EQUAL 0)
    continue()
  endif()
  file(READ "${file}" text)
  string(REGEX MATCH "(gui_|app_|cursor_)[gs]et" any "${text}")
  if(NOT any)
    continue()
  endif()
  math(EXPR scanned "${scanned} + 1")
  string(REGEX MATCHALL "${app_call}" app_hits "${text}")
  string(REGEX MATCHALL "${object_call}" object_hits "${text}")
  foreach(hit IN LISTS app_hits object_hits)
    file(RELATIVE_PATH where "${ROOT}" "${file}")
    string(REPLACE "\n" " " hit "${hit}")
    string(APPEND found "  ${where}: ${hit}\n")
  endforeach()
endforeach()

if(scanned EQUAL 0)
  message(FATAL_ERROR "no source file calling the GUI layer was found under ${ROOT}")
endif()
if(found)
  message(FATAL_ERROR "a GUI attribute is passed as a bare number; name it with the constants of "
                      "toolbox/core/gui_attributes.h:\n${found}")
endif()
message(STATUS "${scanned} files name their GUI attributes")
