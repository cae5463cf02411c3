# Build settings: every settings/*.cmake file sets its defaults as cache variables, so any of
# them can be overridden with -D at configure time. Each subsystem turns the ones it needs into
# a generated header with configure_file.
file(GLOB _tavomi_setting_files "${CMAKE_SOURCE_DIR}/settings/*.cmake")
list(SORT _tavomi_setting_files)
foreach(f IN LISTS _tavomi_setting_files)
  include(${f})
endforeach()
set(TAVOMI_GENERATED_INCLUDE "${CMAKE_BINARY_DIR}/generated")
file(MAKE_DIRECTORY "${TAVOMI_GENERATED_INCLUDE}")
