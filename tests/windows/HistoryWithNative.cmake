# frametick-cli.exe keeps a history under Wine that the native reader reads alike:
#   cmake -DLAUNCHER=… -DEXE=<DLL_DIR>/frametick-cli.exe -DDLL_DIR=<the test EDSDK.DLL's folder>
#         -DNATIVE=…/frametick-cli -DSCENARIOS=<tests/scenarios> -P HistoryWithNative.cmake
# Three camera readings through the test EDSDK.DLL are recorded by the Windows program
# (one with a serial and owner beyond ASCII); then --history --json of both programs
# on the same file must agree, body by body, and the Windows --report writes a page.
# Output goes through files: Wine's programs and pipes do not always part cleanly.

get_filename_component(_exe_dir ${EXE} DIRECTORY)
set(_work ${_exe_dir}/history-check)
file(REMOVE_RECURSE ${_work})
file(MAKE_DIRECTORY ${_work})
set(_history ${_work}/history.sqlite)
string(REPLACE "/" "\\" _windows_history "Z:${_history}")
string(REPLACE "/" "\\" _windows_report "Z:${_work}/report.html")

# Runs the Windows reader (the launcher runs once more a program Wine lost as it started).
function(run_windows name)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${ARGN} FRAMETICK_HISTORY=${_windows_history}
                          ${LAUNCHER} ${EXE} ${_arguments}
    WORKING_DIRECTORY ${DLL_DIR} TIMEOUT 120
    OUTPUT_FILE ${_work}/${name}.out ERROR_FILE ${_work}/${name}.err RESULT_VARIABLE status)
  file(READ ${_work}/${name}.out out)
  file(READ ${_work}/${name}.err err)
  if(status EQUAL 77)
    message(FATAL_ERROR "${err}")  # the launcher's "SKIPPED" notice, which ctest counts as a skip
  endif()
  string(REPLACE "\r" "" out "${out}")
  set(${name}_status ${status} PARENT_SCOPE)
  set(${name}_out "${out}" PARENT_SCOPE)
  set(${name}_err "${err}" PARENT_SCOPE)
endfunction()

foreach(_scenario good worn-body high-bytes)
  string(REPLACE "/" "\\" _windows_scenario "Z:${SCENARIOS}/${_scenario}.json")
  set(_arguments --json)
  run_windows(reading FRAMETICK_VIRTUAL_CAMERA=${_windows_scenario})
  if(NOT reading_status EQUAL 0)
    message(FATAL_ERROR "reading ${_scenario}: exit ${reading_status}\n${reading_out}\n${reading_err}")
  endif()
endforeach()

set(_arguments --history --json)
run_windows(windows --unset=FRAMETICK_VIRTUAL_CAMERA)
execute_process(COMMAND ${CMAKE_COMMAND} -E env FRAMETICK_HISTORY=${_history} ${NATIVE} --history --json TIMEOUT 60
  OUTPUT_VARIABLE native_out ERROR_VARIABLE native_err RESULT_VARIABLE native_status)
if(NOT windows_status EQUAL 0 OR NOT native_status EQUAL 0)
  message(FATAL_ERROR "--history: Windows exit ${windows_status}, native exit ${native_status}\n"
                      "Windows:\n${windows_out}\n${windows_err}\nnative:\n${native_out}\n${native_err}")
endif()
# Each names its own path to the file; the bodies must be the same.
string(JSON _windows_bodies GET "${windows_out}" bodies)
string(JSON _native_bodies GET "${native_out}" bodies)
string(JSON _count LENGTH "${_native_bodies}")
if(NOT _count EQUAL 3 OR NOT _windows_bodies STREQUAL _native_bodies)
  message(FATAL_ERROR "--history --json differs (${_count} bodies natively):\nWindows:\n${windows_out}\nnative:\n${native_out}")
endif()
foreach(_serial 0580123456 2131000777 "ÄÖÜ-€")
  if(NOT native_out MATCHES "\"serial_number\":\"${_serial}\"")
    message(FATAL_ERROR "--history lacks body ${_serial}:\n${native_out}")
  endif()
endforeach()

set(_arguments --history 0580123456 --report ${_windows_report})
run_windows(report --unset=FRAMETICK_VIRTUAL_CAMERA)
if(NOT report_status EQUAL 0 OR NOT EXISTS ${_work}/report.html)
  message(FATAL_ERROR "--report: exit ${report_status}\n${report_out}\n${report_err}")
endif()
file(READ ${_work}/report.html _page)
if(NOT _page MATCHES "0580123456" OR NOT _page MATCHES "<svg" OR NOT _page MATCHES "12,345|12345")
  message(FATAL_ERROR "the report lacks the serial, the count or the chart:\n${_page}")
endif()
