# Read by FreeType's own build (scripts/web.sh deps) after its project(): the library registers
# only the modules in TAVOMI_FREETYPE_MODULES, so the page links no driver for a font format it
# never opens, and leaves out the options in TAVOMI_FREETYPE_OPTIONS_OFF (features of fonts the
# game does not have). Each module is "class-type:class-name" as FreeType's ftmodule.h lists them.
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

# FreeType writes its options header while it configures: the options are taken out of it once
# that is done, so what depends on them inside the header follows.
function(tavomi_freetype_options_off)
  set(_header "${PROJECT_BINARY_DIR}/include/freetype/config/ftoption.h")
  file(READ "${_header}" _text)
  foreach(_option IN LISTS TAVOMI_FREETYPE_OPTIONS_OFF)
    string(REGEX MATCH "\n#define +${_option}[ \n]" _found "${_text}")
    if(NOT _found)
      message(FATAL_ERROR "FreeType's ftoption.h defines no ${_option}")
    endif()
    string(REGEX REPLACE "\n#define +(${_option})([ \n])" "\n/* #undef \\1 */\\2" _text "${_text}")
  endforeach()
  file(WRITE "${_header}" "${_text}")
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL tavomi_freetype_options_off)
