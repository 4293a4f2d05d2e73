# libpq with TLS for the Windows builds: the static libraries that
# scripts/build-libpq-windows.sh makes once per architecture from Debian's
# postgresql-15 and openssl source packages, in build/libpq-windows/ARCH, shared by
# every build tree of that architecture. Gives the target frametick_libpq.
#
# FRAMETICK_POSTGRESQL (history/CMakeLists.txt) says whether the build must have it:
# ON has the script build it where it is missing (a few minutes, once) and fails
# without it; AUTO takes it where it is there and otherwise builds the history
# without a server.

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(_libpq_arch x64)
else()
  set(_libpq_arch i686)
endif()
set(FRAMETICK_LIBPQ_WINDOWS ${PROJECT_SOURCE_DIR}/build/libpq-windows/${_libpq_arch} CACHE PATH
    "The cross-built libpq and OpenSSL for this architecture (scripts/build-libpq-windows.sh puts them there)")

set(_libpq_script ${PROJECT_SOURCE_DIR}/scripts/build-libpq-windows.sh)
set(_libpq_stamp ${FRAMETICK_LIBPQ_WINDOWS}/built-from)
# The default folder is the script's to fill: it builds what is missing or was built
# another way, and otherwise returns at once (or waits for a build already running).
# A folder named by hand is used as it is.
if(FRAMETICK_POSTGRESQL STREQUAL "ON"
   AND FRAMETICK_LIBPQ_WINDOWS STREQUAL "${PROJECT_SOURCE_DIR}/build/libpq-windows/${_libpq_arch}")
  if(NOT EXISTS ${_libpq_stamp})
    message(STATUS "Building libpq and OpenSSL for ${_libpq_arch}, once for every build tree of it (a few minutes)")
  endif()
  execute_process(COMMAND bash ${_libpq_script} ${_libpq_arch} RESULT_VARIABLE _libpq_status OUTPUT_QUIET)
  if(NOT _libpq_status EQUAL 0)
    message(FATAL_ERROR "scripts/build-libpq-windows.sh ${_libpq_arch} failed; -DFRAMETICK_POSTGRESQL=OFF builds "
                        "without the shared history")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_libpq_script})
endif()

set(_libpq_lib ${FRAMETICK_LIBPQ_WINDOWS}/lib)
set(FRAMETICK_LIBPQ_FOUND FALSE)
if(EXISTS ${_libpq_lib}/libpq.a AND EXISTS ${FRAMETICK_LIBPQ_WINDOWS}/include/libpq-fe.h)
  set(FRAMETICK_LIBPQ_FOUND TRUE)
  add_library(frametick_libpq INTERFACE)
  # libpq, then what it calls of PostgreSQL's own, then TLS, then Windows: each
  # archive before the ones it needs. secur32 for SSPI logins, shell32 for the user's
  # %APPDATA% (where libpq looks for root.crt and pgpass.conf), advapi32 and user32
  # for OpenSSL's randomness and its checks of the process's window station.
  target_link_libraries(frametick_libpq INTERFACE
    ${_libpq_lib}/libpq.a ${_libpq_lib}/libpgcommon.a ${_libpq_lib}/libpgport.a
    ${_libpq_lib}/libssl.a ${_libpq_lib}/libcrypto.a
    secur32 shell32 ws2_32 advapi32 user32)
  # Its headers alone: the OpenSSL headers beside them are not ours to include.
  set(_libpq_include ${PROJECT_BINARY_DIR}/libpq-include)
  file(MAKE_DIRECTORY ${_libpq_include})
  foreach(_header libpq-fe.h postgres_ext.h pg_config_ext.h)
    configure_file(${FRAMETICK_LIBPQ_WINDOWS}/include/${_header} ${_libpq_include}/${_header} COPYONLY)
  endforeach()
  target_include_directories(frametick_libpq SYSTEM INTERFACE ${_libpq_include})
  file(STRINGS ${_libpq_stamp} FRAMETICK_LIBPQ_VERSIONS REGEX "^(postgresql|openssl)")
  string(REPLACE ";" ", " _libpq_versions "${FRAMETICK_LIBPQ_VERSIONS}")
  message(STATUS "libpq for Windows from ${FRAMETICK_LIBPQ_WINDOWS} (${_libpq_versions})")
  set(FRAMETICK_LIBPQ_LICENCES ${FRAMETICK_LIBPQ_WINDOWS}/licences)
elseif(FRAMETICK_POSTGRESQL STREQUAL "ON")
  message(FATAL_ERROR "No libpq in ${FRAMETICK_LIBPQ_WINDOWS}: run scripts/build-libpq-windows.sh ${_libpq_arch}, "
                      "or configure with -DFRAMETICK_POSTGRESQL=OFF")
else()
  message(STATUS "No libpq for Windows in ${FRAMETICK_LIBPQ_WINDOWS}: the history works without a server "
                 "(scripts/build-libpq-windows.sh ${_libpq_arch} builds it)")
endif()
