# Password of the members of "Resources.zip" (ZIP traditional encryption). That scheme only keeps
# casual eyes off the resources; it protects nothing, so this is a setting, not a secret.
set(TAVOMI_ARCHIVE_PASSWORD "Tv#Res9pk" CACHE STRING "Password of the Resources.zip members (9 characters)")

string(LENGTH "${TAVOMI_ARCHIVE_PASSWORD}" _tavomi_archive_password_length)
if(NOT _tavomi_archive_password_length EQUAL 9)
  message(FATAL_ERROR "TAVOMI_ARCHIVE_PASSWORD must be 9 characters long")
endif()
