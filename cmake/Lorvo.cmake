# Helpers shared by every subsystem's CMakeLists.

# lorvo_library(name [X11] SOURCES ...): one static library per subsystem folder.
# Only the GUI layer and QuickDraw's X back end may pass X11; the others get
# the X headers blocked.
function(lorvo_library name)
  cmake_parse_arguments(L "X11" "" "SOURCES;DEPENDS" ${ARGN})
  if(L_SOURCES)
    add_library(${name} STATIC ${L_SOURCES})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/toolbox/include)
  if(L_DEPENDS)
    target_link_libraries(${name} ${scope} ${L_DEPENDS})
  endif()
  if(L_SOURCES AND NOT L_X11)
    target_compile_options(${name} PRIVATE -include ${CMAKE_SOURCE_DIR}/cmake/no_x11.h)
  endif()
endfunction()
