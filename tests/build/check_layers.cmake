# The floors of the tree, lowest first: a source of one floor includes the
# headers of its own floor and of those below it, never of one above. Run as
#   cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
# Each violation is listed with its file and line; the run fails on any.

set(floors
  toolbox/include
  toolbox/core
  toolbox/files
  toolbox/gui
  toolbox/quickdraw          # with toolbox/quickdraw/x, its X back end
  toolbox/ui
  toolbox/print
  toolbox/traps
  toolbox/startup
  editor/model
  editor/protocol
  editor/shell)

# Folders that belong to the floor of another.
set(same_floor_as_toolbox/quickdraw/x toolbox/quickdraw)

# Headers that belong to a lower floor than their folder's: the entry
# points' frame, which every interface header is built on.
set(header_floor_toolbox/traps/trap_frame.h toolbox/include)

# Floors whose sources are checked: those whose includes all run downward.
# The others still include the floors above them and are not checked yet:
#   toolbox/include  (LowMem.h includes toolbox/core/lowmem.h)
#   editor/model     (editor/shell, editor/protocol)
#   editor/protocol  (editor/shell)
set(checked
  toolbox/core
  toolbox/files
  toolbox/gui
  toolbox/quickdraw
  toolbox/ui
  toolbox/print
  toolbox/traps
  toolbox/startup
  editor/shell)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR not given")
endif()

# floor_of(var path): the floor's index of a path relative to the tree,
# -1 when it lies in no floor.
function(floor_of var path)
  if(DEFINED header_floor_${path})
    list(FIND floors "${header_floor_${path}}" index)
    set(${var} ${index} PARENT_SCOPE)
    return()
  endif()
  get_filename_component(dir "${path}" DIRECTORY)
  while(dir)
    if(DEFINED same_floor_as_${dir})
      set(dir "${same_floor_as_${dir}}")
    endif()
    list(FIND floors "${dir}" index)
    if(index GREATER -1)
      set(${var} ${index} PARENT_SCOPE)
      return()
    endif()
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
  set(${var} -1 PARENT_SCOPE)
endfunction()

set(violations "")
set(files_seen 0)
foreach(folder IN LISTS checked)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.def")
  foreach(source IN LISTS sources)
    floor_of(own "${source}")
    math(EXPR files_seen "${files_seen} + 1")
    file(STRINGS "${SOURCE_DIR}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](toolbox|editor)/")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" included "${line}")
      floor_of(theirs "${included}")
      if(theirs GREATER own)
        list(GET floors ${own} own_name)
        list(GET floors ${theirs} their_name)
        list(APPEND violations "${source}: includes ${included} (${own_name} is below ${their_name})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(files_seen EQUAL 0)
  message(FATAL_ERROR "check_layers: no source found under ${SOURCE_DIR}")
endif()
if(violations)
  list(LENGTH violations count)
  string(REPLACE ";" "\n" text "${violations}")
  message(FATAL_ERROR "check_layers: ${count} include(s) run upward:\n${text}")
endif()
message(STATUS "check_layers: ${files_seen} sources of ${checked} include no floor above their own")
