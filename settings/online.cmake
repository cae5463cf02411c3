# Game-server connection defaults of the online client. The key is the server's well-known
# development key; a real deployment sets its own with -DTAVOMI_NAKAMA_SERVER_KEY=...
set(TAVOMI_NAKAMA_SERVER_KEY "defaultkey" CACHE STRING "Game-server key sent at login")
set(TAVOMI_NAKAMA_HOST "127.0.0.1" CACHE STRING "Game-server host")
set(TAVOMI_NAKAMA_PORT "-1" CACHE STRING "Game-server port; -1 for the server's standard port")
option(TAVOMI_NAKAMA_SSL "Reach the game server over TLS" OFF)
