# The folders form a stack, and the build keeps it: a target sees a folder's headers only when it
# links that folder's library. No target has the source root on its include path; each library's
# public include path is a folder of its own in the build tree that holds one link per source folder
# it exposes (build/include/<target>/ui -> <source>/ui), so `#include "ui/UIMaster.h"` resolves
# for the targets that link loghaul_ui and fails to compile anywhere else.

# Makes build/include/<target>/<folder> a link to <source>/<folder> for each folder, and returns the
# include path in <out>.
function(loghaul_expose out target)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  foreach(folder ${ARGN})
    set(link ${root}/${folder})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(IS_SYMLINK ${link})
      file(REMOVE ${link})
    endif()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
  endforeach()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# One library per folder, from every .cpp under it. DEPS are the libraries right below it (their own
# folders come with them); PRIVATE the ones only its sources use (SDL, Bullet, GL, curl).
function(loghaul_layer name)
  cmake_parse_arguments(L "" "" "DEPS;PRIVATE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  loghaul_expose(include ${name} ${folder})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${include})
  target_link_libraries(${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE})
endfunction()
