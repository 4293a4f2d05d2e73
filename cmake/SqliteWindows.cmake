# SQLite for the Windows builds, compiled in each build tree from the one-file form
# (sqlite3.c) that scripts/fetch-sqlite-source.sh makes of Debian's sqlite3 source
# package, patches applied: the version libsqlite3-dev is, as target frametick_sqlite3.

enable_language(C)

set(FRAMETICK_SQLITE_SOURCE ${PROJECT_SOURCE_DIR}/build/sqlite-source CACHE PATH
    "The folder holding sqlite3.c and sqlite3.h (scripts/fetch-sqlite-source.sh puts them there)")
if(NOT EXISTS ${FRAMETICK_SQLITE_SOURCE}/sqlite3.c OR NOT EXISTS ${FRAMETICK_SQLITE_SOURCE}/sqlite3.h)
  message(FATAL_ERROR "No sqlite3.c and sqlite3.h in ${FRAMETICK_SQLITE_SOURCE}: run scripts/fetch-sqlite-source.sh "
                      "first, or set FRAMETICK_SQLITE_SOURCE")
endif()

add_library(frametick_sqlite3 STATIC ${FRAMETICK_SQLITE_SOURCE}/sqlite3.c)
# Its header only, apart from the host's: the cross compiler must not see /usr/include.
set(_sqlite_include ${PROJECT_BINARY_DIR}/sqlite-include)
file(MAKE_DIRECTORY ${_sqlite_include})
configure_file(${FRAMETICK_SQLITE_SOURCE}/sqlite3.h ${_sqlite_include}/sqlite3.h COPYONLY)
target_include_directories(frametick_sqlite3 SYSTEM PUBLIC ${_sqlite_include})
# What the history needs and no more: threads (the window and its reader), no
# loadable extensions, no double-quoted strings taken for names; the Windows API in
# its wide (UTF-16) form, which SQLite uses for file names anyway.
target_compile_definitions(frametick_sqlite3 PRIVATE
  SQLITE_THREADSAFE=1
  SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DQS=0
  SQLITE_DEFAULT_MEMSTATUS=0
  SQLITE_OMIT_DEPRECATED
  SQLITE_OS_WIN=1
  SQLITE_WIN32_NO_ANSI)
# SQLite's own code, not ours: its warnings are not ours to mend.
target_compile_options(frametick_sqlite3 PRIVATE -w -ffunction-sections -fdata-sections)
set_target_properties(frametick_sqlite3 PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
file(READ ${FRAMETICK_SQLITE_SOURCE}/VERSION FRAMETICK_SQLITE_VERSION)
string(STRIP "${FRAMETICK_SQLITE_VERSION}" FRAMETICK_SQLITE_VERSION)
message(STATUS "SQLite ${FRAMETICK_SQLITE_VERSION} for Windows from ${FRAMETICK_SQLITE_SOURCE}")
