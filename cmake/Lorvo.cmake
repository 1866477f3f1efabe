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

# lorvo_install_on_link(library symbol): every program that links library
# takes the object defining symbol, whose static initialiser installs the
# library's answers in the hooks of the layers below it. Without this an
# archive member is taken only when something calls into it by name, which
# the layers below never do.
function(lorvo_install_on_link library symbol)
  target_link_options(${library} INTERFACE "LINKER:--undefined=${symbol}")
endfunction()
