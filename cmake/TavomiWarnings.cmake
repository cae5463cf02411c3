# Warnings and sanitizers for every target of ours (third-party code gets tavomi_third_party()).
add_compile_options(-Wall -Wextra)
# Fuzz builds instrument all our code, so coverage guides the fuzzers through the parsers and
# the sanitizers watch the libraries too.
if(TAVOMI_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TAVOMI_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Third-party sources compiled by us: their warnings are not ours to fix.
function(tavomi_third_party target)
  target_compile_options(${target} PRIVATE -w)
endfunction()

# A libFuzzer target: tavomi_fuzz_target(name source... LIBS lib...). Each is also part of
# tavomi_fuzz_all, so CI builds the fuzzers and what they need, not the whole game.
function(tavomi_fuzz_target name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  add_executable(${name} ${F_UNPARSED_ARGUMENTS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(NOT TARGET tavomi_fuzz_all)
    add_custom_target(tavomi_fuzz_all)
  endif()
  add_dependencies(tavomi_fuzz_all ${name})
endfunction()
