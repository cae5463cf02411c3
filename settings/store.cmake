# Passphrase of the encrypted "UserData.db". Every database written so far uses this value, so
# it must stay the same for existing files to open. Secret: never printed, logged or shown.
set(TAVOMI_DB_KEY "Tv-UserDB#1" CACHE STRING "Passphrase of the encrypted user database (11 characters, secret)")
mark_as_advanced(TAVOMI_DB_KEY)

# Checked here so a wrong value fails the configure step; the message names the setting only.
string(LENGTH "${TAVOMI_DB_KEY}" _tavomi_db_key_length)
if(NOT _tavomi_db_key_length EQUAL 11)
  message(FATAL_ERROR "TAVOMI_DB_KEY must be 11 characters long")
endif()
