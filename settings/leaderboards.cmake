# Leaderboard identifiers of the game service, one per level (index 0..4, shown as levels 1 to 5).
# Both button sets report to the same board of a level. The defaults are made-up values of the
# right shape; release builds pass the real ones with -D.
set(TAVOMI_LEADERBOARD_ID_0 "CgkIu5Dx0LwPEAIQAQ" CACHE STRING "Leaderboard id of level 1")
set(TAVOMI_LEADERBOARD_ID_1 "CgkIu5Dx0LwPEAIQAg" CACHE STRING "Leaderboard id of level 2")
set(TAVOMI_LEADERBOARD_ID_2 "CgkIu5Dx0LwPEAIQAw" CACHE STRING "Leaderboard id of level 3")
set(TAVOMI_LEADERBOARD_ID_3 "CgkIu5Dx0LwPEAIQBA" CACHE STRING "Leaderboard id of level 4")
set(TAVOMI_LEADERBOARD_ID_4 "CgkIu5Dx0LwPEAIQBQ" CACHE STRING "Leaderboard id of level 5")

# Checked here so a wrong value fails the configure step instead of the game service. The
# message names the setting, never its value.
foreach(_level RANGE 4)
  if(NOT "${TAVOMI_LEADERBOARD_ID_${_level}}" MATCHES "^[A-Za-z0-9_-]+$")
    message(FATAL_ERROR "TAVOMI_LEADERBOARD_ID_${_level} does not have the expected form")
  endif()
endforeach()
