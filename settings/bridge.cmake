# Ad and store identifiers the game library hands to the app's Java shell.
# The defaults are the ad network's public sample ids and made-up values of the right shape;
# release builds pass the real ones with -D.
set(TAVOMI_ADMOB_APP_ID "ca-app-pub-3940256099942544~3347511713" CACHE STRING "AdMob application id")
set(TAVOMI_ADMOB_FULLSCREEN_ID "ca-app-pub-3940256099942544/1033173712" CACHE STRING
    "AdMob full-screen (interstitial) ad unit id")
set(TAVOMI_ADMOB_BANNER_ID "ca-app-pub-3940256099942544/6300978111" CACHE STRING
    "AdMob plain (banner) ad unit id")
set(TAVOMI_CHARTBOOST_APP_ID "5e8f3c1a9b7d2e4f6a0c8b13" CACHE STRING
    "Chartboost application id (24 hex digits)")
# Secret: never printed, logged or shown unmasked.
set(TAVOMI_CHARTBOOST_APP_SIGNATURE "3f9a6c0e2b8d4f1a7c5e9b3d0f6a2c8e4b1d7f5a" CACHE STRING
    "Chartboost application signature (40 hex digits, secret)")
mark_as_advanced(TAVOMI_CHARTBOOST_APP_SIGNATURE)
set(TAVOMI_STORE_DEVELOPER_PAGE "https://play.google.com/store/apps/dev?id=" CACHE STRING
    "Store developer page address, before the developer id")
set(TAVOMI_STORE_DEVELOPER_ID "7391046285317564820" CACHE STRING "Store developer id (19 digits)")

# Checked here so a wrong value fails the configure step instead of the store or ad network.
# The messages name the setting, never its value.
function(_tavomi_check_bridge_setting name pattern)
  set(length "${ARGV2}")
  string(LENGTH "${${name}}" actual)
  if(NOT "${${name}}" MATCHES "${pattern}" OR (length AND NOT actual EQUAL length))
    message(FATAL_ERROR "${name} does not have the expected form")
  endif()
endfunction()
_tavomi_check_bridge_setting(TAVOMI_ADMOB_APP_ID "^ca-app-pub-[0-9]+~[0-9]+$")
_tavomi_check_bridge_setting(TAVOMI_ADMOB_FULLSCREEN_ID "^ca-app-pub-[0-9]+/[0-9]+$")
_tavomi_check_bridge_setting(TAVOMI_ADMOB_BANNER_ID "^ca-app-pub-[0-9]+/[0-9]+$")
_tavomi_check_bridge_setting(TAVOMI_CHARTBOOST_APP_ID "^[0-9a-fA-F]+$" 24)
_tavomi_check_bridge_setting(TAVOMI_CHARTBOOST_APP_SIGNATURE "^[0-9a-fA-F]+$" 40)
_tavomi_check_bridge_setting(TAVOMI_STORE_DEVELOPER_PAGE "^https://[A-Za-z0-9./?=&_%-]+$")
_tavomi_check_bridge_setting(TAVOMI_STORE_DEVELOPER_ID "^[0-9]+$" 19)
