# Runs one JVM bridge test with JNI checking on. Fails on a non-zero exit, on a JNI warning, and
# when the Chartboost signature shows anywhere in the output (which is then withheld).
file(READ "${SIGNATURE_FILE}" signature)
string(TOLOWER "${signature}" signature)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${JVM_ENV} "${JAVA}" -Xcheck:jni "-Djava.library.path=${LIBRARY_DIR}" -cp "${JAR}"
                        com.Pellaro.Tavomi.BridgeTest
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
string(TOLOWER "${output}" lowered)
string(FIND "${lowered}" "${signature}" leaked)
if(NOT leaked EQUAL -1)
  message(FATAL_ERROR "the output shows the Chartboost signature (output withheld)")
endif()
message("${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the JVM test failed (exit ${status})")
endif()
if(output MATCHES "(WARNING|FATAL ERROR) in native method")
  message(FATAL_ERROR "the JVM reports a JNI misuse")
endif()
