# Read by FreeType's own build (scripts/web.sh deps) after its project(): the library registers
# only the modules in TAVOMI_FREETYPE_MODULES, so the page links no driver for a font format it
# never opens. Each entry is "class-type:class-name" as FreeType's ftmodule.h lists them.
if(NOT TAVOMI_FREETYPE_MODULES)
  message(FATAL_ERROR "TAVOMI_FREETYPE_MODULES names the FreeType modules to register")
endif()
set(_modules "")
foreach(_entry IN LISTS TAVOMI_FREETYPE_MODULES)
  string(REPLACE ":" ", " _entry "${_entry}")
  string(APPEND _modules "FT_USE_MODULE( ${_entry} )\n")
endforeach()
file(WRITE "${CMAKE_BINARY_DIR}/tavomi-modules/tavomi_ftmodule.h" "${_modules}")
include_directories(BEFORE "${CMAKE_BINARY_DIR}/tavomi-modules")
add_compile_definitions(FT_CONFIG_MODULES_H="tavomi_ftmodule.h")
