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
    # A folder published whole by an earlier configure is a link into the sources: it goes, or
    # the links below would be written into the source folder over its own files.
    string(REPLACE "/" ";" parts "${path}")
    list(POP_BACK parts)
    set(below "${root}")
    foreach(part IN LISTS parts)
      string(APPEND below "/${part}")
      if(IS_SYMLINK "${below}")
        file(REMOVE "${below}")
      endif()
    endforeach()
    get_filename_component(parent "${root}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${path}" "${root}/${path}" SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()
