# tavomi_public_headers(target PATHS folder-or-header...): the target's public include root.
# Each named folder or header (relative to the source root) is linked into a root of the
# target's own under the build tree, at the same path, so `#include "engine/core/Director.h"`
# reads as before while a library sees only the headers of the libraries it links: whatever is
# not named (a backend, another library's internals, the shells) is not there to include.
include_guard(GLOBAL)
function(tavomi_public_headers target)
  cmake_parse_arguments(P "" "" "PATHS" ${ARGN})
  set(root "${CMAKE_BINARY_DIR}/include/${target}")
  foreach(path IN LISTS P_PATHS)
    if(NOT EXISTS "${CMAKE_SOURCE_DIR}/${path}")
      message(FATAL_ERROR "${target}: no ${path} to publish")
    endif()
    get_filename_component(parent "${root}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${path}" "${root}/${path}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()


# tavomi_forbid_links(target FORBIDDEN library...): stops the configuration when `target` links
# one of the named libraries, itself or through any library it links. Called once every target
# exists, so a link added anywhere is seen.
function(tavomi_forbid_links target)
  cmake_parse_arguments(F "" "" "FORBIDDEN" ${ARGN})
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(imported ${current} IMPORTED)
    get_target_property(type ${current} TYPE)
    if(imported)
      continue()   # what a found package links is its own
    endif()
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${current} LINK_LIBRARIES)
      if(own)
        list(APPEND links ${own})
      endif()
    endif()
    get_target_property(passed ${current} INTERFACE_LINK_LIBRARIES)
    if(passed)
      list(APPEND links ${passed})
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link IN_LIST F_FORBIDDEN)
        message(FATAL_ERROR "${target} must not link ${link} (${current} links it)")
      endif()
      list(APPEND queue ${link})
    endforeach()
  endwhile()
endfunction()
