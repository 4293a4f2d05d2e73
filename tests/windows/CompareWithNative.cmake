# Runs the Windows frametick-cli.exe --json under Wine against the test EDSDK.DLL
# and compares it with the native reader on the same scenario:
#   cmake -DLAUNCHER=… -DEXE=<DLL_DIR>/frametick-cli.exe -DDLL_DIR=<the test EDSDK.DLL's folder>
#         -DNATIVE=…/frametick-cli [-DSCENARIO=FILE] [-DEXPECT=same|refusal|broken]
#         -P CompareWithNative.cmake
# same: equal output and exit status. refusal: the test library's clear refusal of
# a scenario that needs the high half of the address space, which a 32-bit process
# without large-address support does not have. broken: a scenario the test library
# cannot read is named on standard error and every call fails.
# Output goes through files: Wine's programs and pipes do not always part cleanly.

if(NOT DEFINED EXPECT)
  set(EXPECT same)
endif()
get_filename_component(_exe_dir ${EXE} DIRECTORY)
set(_out ${_exe_dir}/cli-compare)
string(MAKE_C_IDENTIFIER "${SCENARIO}" _slug)
set(_stdout ${_out}/${_slug}.out)
set(_stderr ${_out}/${_slug}.err)
file(MAKE_DIRECTORY ${_out})

if(SCENARIO)
  string(REPLACE "/" "\\" _windows_path "Z:${SCENARIO}")
  set(_camera_env "FRAMETICK_VIRTUAL_CAMERA=${_windows_path}")
  set(_native_arg "--virtual-camera=${SCENARIO}")
else()
  set(_camera_env "--unset=FRAMETICK_VIRTUAL_CAMERA")
  set(_native_arg "--virtual-camera")
endif()

# The program loads EDSDK.DLL from its own folder, where the test library lies. The comparison
# keeps no history: the test library stands for a camera here. (The launcher runs
# once more a program that Wine lost as it started.)
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${_camera_env} FRAMETICK_HISTORY=off ${LAUNCHER} ${EXE} --json
  WORKING_DIRECTORY ${DLL_DIR} TIMEOUT 120
  OUTPUT_FILE ${_stdout} ERROR_FILE ${_stderr} RESULT_VARIABLE got_status)
file(READ ${_stdout} got)
file(READ ${_stderr} got_err)
if(got_status EQUAL 77)
  message(FATAL_ERROR "${got_err}")  # the launcher's "SKIPPED" notice, which ctest counts as a skip
endif()
string(REPLACE "\r" "" got "${got}")
string(REPLACE "\r" "" got_err "${got_err}")

if(EXPECT STREQUAL "broken")
  if(NOT got_status EQUAL 1 OR NOT got_err MATCHES "EDSDK.DLL \\(test double\\): .*broken-scenario.json")
    message(FATAL_ERROR "a broken scenario: exit ${got_status}, standard error:\n${got_err}")
  endif()
  return()
endif()
if(EXPECT STREQUAL "fallback")
  string(JSON count ERROR_VARIABLE bad TYPE "${got}" shutter_count)
  string(JSON note ERROR_VARIABLE bad_note GET "${got}" note)
  string(JSON first ERROR_VARIABLE bad_first GET "${got}" status_history 0)
  string(JSON second ERROR_VARIABLE bad_second GET "${got}" status_history 1)
  if(NOT got_status EQUAL 1 OR bad OR NOT count STREQUAL "NULL" OR bad_note OR NOT note MATCHES "Windows Portable Devices"
     OR NOT first STREQUAL "Initializing Canon EDSDK Ok!" OR NOT second STREQUAL "Getting Camera List...")
    message(FATAL_ERROR "expected EDSDK's empty list to go on to WPD: exit ${got_status}\n${got}\n${got_err}")
  endif()
  return()
endif()
if(EXPECT STREQUAL "refusal")
  if(NOT got_status EQUAL 1 OR NOT got_err MATCHES "EDSDK.DLL \\(test double\\): no room for the camera objects .*high half")
    message(FATAL_ERROR "expected the test library's refusal of the high half; exit ${got_status}, "
                        "standard error:\n${got_err}\nstandard output:\n${got}")
  endif()
  return()
endif()

if(NOT EXISTS ${NATIVE})
  message(FATAL_ERROR "no native frametick-cli at ${NATIVE}: build the native preset first")
endif()
execute_process(COMMAND ${NATIVE} ${_native_arg} --json TIMEOUT 60
  OUTPUT_VARIABLE want ERROR_QUIET RESULT_VARIABLE want_status)
if(NOT got STREQUAL want OR NOT got_status EQUAL want_status OR got STREQUAL "")
  message(FATAL_ERROR "frametick-cli.exe (exit ${got_status}) differs from the native reader (exit ${want_status})\n"
                      "Windows:\n${got}\nnative:\n${want}\nWindows standard error:\n${got_err}")
endif()
