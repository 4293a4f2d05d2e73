# The shared history from this build's frametick-cli.exe under Wine, against a real
# PostgreSQL server these tests start on 127.0.0.1 (postgresql/server.sh, as the
# native tests do: initdb and pg_ctl as an unprivileged user, TLS with a self-signed
# certificate), reached over TCP and TLS (server-under-wine.sh says what each case
# checks). The ten writers are half native: the native build's frametick-cli and
# frametick-history-seed, which makes the desks' files.
set(FRAMETICK_NATIVE_SEED ${PROJECT_SOURCE_DIR}/build/native/tests/history/frametick-history-seed CACHE FILEPATH
    "The native frametick-history-seed, which makes the files the Windows server tests import")
set(_pg_state ${CMAKE_CURRENT_BINARY_DIR}/postgresql-server)
add_test(NAME history.postgresql.start COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/postgresql/server.sh start ${_pg_state})
add_test(NAME history.postgresql.stop COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/postgresql/server.sh stop ${_pg_state})
set_tests_properties(history.postgresql.start PROPERTIES FIXTURES_SETUP history_postgresql LABELS "history;postgresql")
set_tests_properties(history.postgresql.stop PROPERTIES FIXTURES_CLEANUP history_postgresql LABELS "history;postgresql")

set(_server_tests)
foreach(_case writers refusals waits)
  add_test(NAME windows-history-server-${_case}
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/server-under-wine.sh ${_case} ${CMAKE_CROSSCOMPILING_EMULATOR}
                   ${PROJECT_BINARY_DIR}/tests/windows/with-edsdk ${FRAMETICK_NATIVE_CLI} ${FRAMETICK_NATIVE_SEED}
                   ${PROJECT_SOURCE_DIR}/tests/scenarios ${_pg_state}/server.env
                   ${CMAKE_CURRENT_BINARY_DIR}/server-under-wine/${_case})
  list(APPEND _server_tests windows-history-server-${_case})
endforeach()
frametick_wine_tests(${_server_tests})
# They take turns on the Wine prefix's %LOCALAPPDATA%\Frametick, where a desk's
# readings wait for the server.
set_tests_properties(${_server_tests} PROPERTIES FIXTURES_REQUIRED "wine;history_postgresql" TIMEOUT 300
                     RESOURCE_LOCK wine-desk-history)
set_property(TEST ${_server_tests} APPEND PROPERTY LABELS history)
