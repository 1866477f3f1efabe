# No library of a floor calls a library of a floor above it by name: every
# symbol a library's archive leaves undefined is defined by itself, by the
# libraries below it or outside the tree, never by a library above. Run as
#   cmake -DNM=<nm> -DARCHIVES=<floor>=<archive>[,<archive>...]|... -P check_layer_links.cmake
# with the floors lowest first. Each violation names the object, the symbol
# and the library above that defines it.

if(NOT NM OR NOT ARCHIVES)
  message(FATAL_ERROR "check_layer_links: NM and ARCHIVES must be given")
endif()

# The floors in order, each with its archives.
set(floor_names "")
string(REPLACE "|" ";" floors "${ARCHIVES}")
foreach(entry IN LISTS floors)
  string(REGEX MATCH "^([^=]+)=(.*)$" matched "${entry}")
  if(NOT matched)
    message(FATAL_ERROR "check_layer_links: bad entry ${entry}")
  endif()
  list(APPEND floor_names "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" "archives_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
endforeach()

# nm_lines(var archive options...): nm's lines for the archive.
function(nm_lines var archive)
  execute_process(COMMAND ${NM} -A ${ARGN} "${archive}" OUTPUT_VARIABLE out RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "check_layer_links: ${NM} failed on ${archive}")
  endif()
  string(REPLACE ";" "" out "${out}")
  string(REPLACE "\n" ";" out "${out}")
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

# Every global symbol defined above a floor, noted with its floor (weak
# definitions, which every user of an inline function makes, are not
# counted): walked
# from the top down, so that each floor is checked against what the
# floors above it define.
list(REVERSE floor_names)
set(violations "")
set(checked_floors 0)
foreach(floor IN LISTS floor_names)
  foreach(archive IN LISTS archives_${floor})
    if(NOT EXISTS "${archive}")
      message(FATAL_ERROR "check_layer_links: no archive ${archive}")
    endif()
    # Undefined symbols of this floor's archive that a floor above defines.
    nm_lines(undefined "${archive}" --undefined-only)
    foreach(line IN LISTS undefined)
      if(line MATCHES "^[^:]+:([^:]+):[ \t]+U[ \t]+(.+)$")
        set(object "${CMAKE_MATCH_1}")
        set(symbol "${CMAKE_MATCH_2}")
        if(DEFINED "above_${symbol}")
          list(APPEND violations "${floor} (${object}) calls ${symbol}, defined by ${above_${symbol}}")
        endif()
      endif()
    endforeach()
  endforeach()
  # This floor's definitions, for the floors below.
  foreach(archive IN LISTS archives_${floor})
    nm_lines(defined "${archive}" --defined-only --extern-only)
    foreach(line IN LISTS defined)
      if(line MATCHES "^[^:]+:[^:]+:[0-9a-fA-F]+[ \t]+[TDBR][ \t]+(.+)$")
        set("above_${CMAKE_MATCH_1}" "${floor}")
      endif()
    endforeach()
  endforeach()
  math(EXPR checked_floors "${checked_floors} + 1")
endforeach()

if(violations)
  list(LENGTH violations count)
  list(REMOVE_DUPLICATES violations)
  string(REPLACE ";" "\n" text "${violations}")
  message(FATAL_ERROR "check_layer_links: ${count} call(s) run upward:\n${text}")
endif()
message(STATUS "check_layer_links: the ${checked_floors} floors' libraries call no library above them")
