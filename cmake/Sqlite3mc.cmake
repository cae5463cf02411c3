# SQLite3 Multiple Ciphers, compiled from the amalgamation the set-up script unpacks outside the
# tree. The default cipher is the wxSQLite3 AES-128 page cipher in its legacy layout (page 1
# encrypted whole), the layout every "UserData.db" written so far uses.
include_guard(GLOBAL)

set(TAVOMI_SQLITE3MC_DIR "${TAVOMI_DEPS_DIR}/sqlite3mc")
if(NOT EXISTS "${TAVOMI_SQLITE3MC_DIR}/sqlite3.c" OR NOT EXISTS "${TAVOMI_SQLITE3MC_DIR}/sqlite3.h")
  message(FATAL_ERROR "SQLite3 Multiple Ciphers amalgamation not found in ${TAVOMI_SQLITE3MC_DIR}; "
                      "run scripts/setup.sh first")
endif()

add_library(tavomi_sqlite3mc STATIC "${TAVOMI_SQLITE3MC_DIR}/sqlite3.c")
target_include_directories(tavomi_sqlite3mc PUBLIC "${TAVOMI_SQLITE3MC_DIR}")
target_compile_definitions(tavomi_sqlite3mc PRIVATE
  CODEC_TYPE=CODEC_TYPE_AES128
  WXSQLITE3_USE_OLD_ENCRYPTION_SCHEME
  SQLITE_THREADSAFE=1
  SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DQS=0)
target_link_libraries(tavomi_sqlite3mc PUBLIC Threads::Threads m)
tavomi_third_party(tavomi_sqlite3mc)
