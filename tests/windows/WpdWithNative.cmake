# frametick-cli.exe --json through the WPD test double against the native reader over
# libgphoto2, on the same emulated body. Run inside tests/wpd/with-emulators.sh, which
# starts the emulator and names it in FRAMETICK_WPD_PTPIP:
#   cmake -DLAUNCHER=… -DEXE=…/frametick-cli.exe -DNATIVE=…/frametick-cli -DWORK=<folder>
#         [-DKNOBS=NAME=VALUE,…] [-DARGS=ARG,…] [-DEXPECT=same|note|stderr] [-DSTATUS=N] [-DWORDS=…]
#         [-DBYTES_FILE=<the emulator's byte count> -DMAX_BYTES=N]
#         -P WpdWithNative.cmake
# same: the JSON equals the native reader's but for status_history, and for the
# carrier's own words in parentheses in a note (what libgphoto2 or WPD calls a lost
# connection); the exit statuses are equal. With WORDS too, the note is not compared
# but must hold WORDS: a body whose fault each carrier meets at another step. note: the
# program exits STATUS and its note holds WORDS (a fault the double's KNOBS make).
# stderr: likewise, but WORDS are said on standard error, where the programs say what
# kept them from a device held elsewhere, and the note is null. Either way the double's log
# shows that the program never sent OpenSession or CloseSession (the driver owns the
# session) and ended every data transfer it began. With BYTES_FILE, the reading took
# some of the card's object bytes but no more than MAX_BYTES (the head of a photo,
# never the whole file). ARGS are given to frametick-cli.exe after --json.

if(NOT DEFINED EXPECT)
  set(EXPECT same)
endif()
string(REPLACE "," ";" KNOBS "${KNOBS}")
string(REPLACE "," ";" ARGS "${ARGS}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
set(_log ${WORK}/double.log)
string(REPLACE "/" "\\" _log_win "Z:${_log}")

include(${CMAKE_CURRENT_LIST_DIR}/Expect.cmake)

# A reading's JSON without what may differ between the carriers.
function(comparable out json)
  string(JSON json ERROR_VARIABLE error REMOVE "${json}" status_history)
  string(JSON note ERROR_VARIABLE error GET "${json}" note)
  if(NOT error AND NOT note STREQUAL "null" AND NOT note STREQUAL "")
    string(REGEX REPLACE " \\([^)]*\\)" "" note "${note}")
    string(REPLACE "\\" "\\\\" note "${note}")
    string(REPLACE "\"" "\\\"" note "${note}")
    string(JSON json SET "${json}" note "\"${note}\"")
  endif()
  set(${out} "${json}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} -E env "FRAMETICK_WPD_LOG=${_log_win}" ${KNOBS} ${LAUNCHER} ${EXE} --json ${ARGS}
  WORKING_DIRECTORY ${WORK} TIMEOUT 120
  OUTPUT_FILE ${WORK}/out.json ERROR_FILE ${WORK}/err.txt RESULT_VARIABLE got_status)
file(READ ${WORK}/out.json got)
file(READ ${WORK}/err.txt got_err)
if(got_status EQUAL 77)
  message(FATAL_ERROR "${got_err}")  # the launcher's "SKIPPED" notice, which ctest counts as a skip
endif()
string(REPLACE "\r" "" got "${got}")
string(REPLACE "\r" "" got_err "${got_err}")
string(JSON _type ERROR_VARIABLE json_error TYPE "${got}")
if(BYTES_FILE)
  # Read before the native reader adds its own.
  set(_bytes 0)
  if(EXISTS ${BYTES_FILE})
    file(STRINGS ${BYTES_FILE} _bytes LIMIT_COUNT 1)
  endif()
  expect("the reading took ${_bytes} object bytes off the card: some, at most ${MAX_BYTES}"
         _bytes GREATER 0 AND NOT _bytes GREATER MAX_BYTES)
endif()
expect("frametick-cli.exe printed one JSON reading (exit ${got_status}; standard error: ${got_err})" NOT json_error)

if(EXPECT STREQUAL "same")
  if(NOT EXISTS ${NATIVE})
    message(FATAL_ERROR "no native frametick-cli at ${NATIVE}: build the native preset first")
  endif()
  string(REPLACE "," ";" _responders "$ENV{FRAMETICK_WPD_PTPIP}")
  list(GET _responders 0 _first)
  string(REGEX REPLACE ".*:" "" _port "${_first}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home LC_ALL=C
                          ${NATIVE} --no-history --port=ptpip:127.0.0.1:${_port}:${_port} --json
    TIMEOUT 120 OUTPUT_VARIABLE want ERROR_VARIABLE want_err RESULT_VARIABLE want_status)
  set(same FALSE)
  if(NOT json_error)
    comparable(a "${got}")
    comparable(b "${want}")
    if(DEFINED WORDS)
      string(JSON note ERROR_VARIABLE note_error GET "${got}" note)
      string(FIND "${note}" "${WORDS}" at)
      expect("the note says '${WORDS}': '${note}'" NOT at EQUAL -1)
      string(JSON a ERROR_VARIABLE error REMOVE "${a}" note)
      string(JSON b ERROR_VARIABLE error REMOVE "${b}" note)
    endif()
    string(JSON same ERROR_VARIABLE compare_error EQUAL "${a}" "${b}")
  endif()
  expect("the reading equals the native reader's but for status_history\nWindows (exit ${got_status}):\n${got}\nnative (exit ${want_status}):\n${want}\nWindows standard error:\n${got_err}" same)
  expect("the exit status equals the native reader's (${got_status}, ${want_status})" got_status EQUAL want_status)
else()
  set(note "")
  if(NOT json_error)
    string(JSON note ERROR_VARIABLE note_error GET "${got}" note)
  endif()
  if(EXPECT STREQUAL "stderr")
    string(FIND "${got_err}" "${WORDS}" at)
    expect("standard error says '${WORDS}': '${got_err}'" NOT at EQUAL -1)
    expect("the note is null ('${note}')" note MATCHES "^(null)?$")
  else()
    string(FIND "${note}" "${WORDS}" at)
    expect("the note says '${WORDS}': '${note}'" NOT at EQUAL -1)
  endif()
  expect("frametick-cli.exe exits ${STATUS} (${got_status})" got_status EQUAL STATUS)
endif()

set(lines "")
if(EXISTS ${_log})
  file(STRINGS ${_log} lines)
endif()
list(FILTER lines INCLUDE REGEX "session operation refused|never ended")
expect("the program never sent OpenSession or CloseSession and ended every transfer (${lines})" NOT lines)

if(failures)
  message(FATAL_ERROR "failed:${failures}")
endif()
