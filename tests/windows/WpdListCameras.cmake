# frametick-cli.exe --list-cameras and --port=wpd:N through the WPD test double, with a
# phone listed before two cameras (run inside tests/wpd/with-emulators.sh with an X-T3
# and an OM-1): the phone is left out, the cameras are numbered in the platform's order
# and named from their DeviceInfo, and wpd:2 reads the second.
#   cmake -DLAUNCHER=… -DEXE=…/frametick-cli.exe -DWORK=<folder> -P WpdListCameras.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/Expect.cmake)
function(run name)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env FRAMETICK_WPD_PHONE=1 ${LAUNCHER} ${EXE} ${ARGN}
    WORKING_DIRECTORY ${WORK} TIMEOUT 120 OUTPUT_FILE ${WORK}/${name}.out ERROR_FILE ${WORK}/${name}.err
    RESULT_VARIABLE status)
  file(READ ${WORK}/${name}.out out)
  file(READ ${WORK}/${name}.err err)
  if(status EQUAL 77)
    message(FATAL_ERROR "${err}")  # the launcher's "SKIPPED" notice
  endif()
  string(REPLACE "\r" "" out "${out}")
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(status "${status}" PARENT_SCOPE)
endfunction()

run(list --list-cameras)
expect("--list-cameras exits 0 (${status}: ${err})" status EQUAL 0)
expect("--list-cameras lists the two cameras and not the phone:\n${out}" out STREQUAL "wpd:1\tX-T3\tWPD\nwpd:2\tOM-1\tWPD\n")

run(second --port=wpd:2 --json)
string(JSON model ERROR_VARIABLE error GET "${out}" model)
string(JSON count ERROR_VARIABLE error GET "${out}" shutter_count)
expect("--port=wpd:2 reads the OM-1 (${model}, ${count}; exit ${status}: ${err})"
       status EQUAL 0 AND model STREQUAL "OM-1" AND count EQUAL 4017)

if(failures)
  message(FATAL_ERROR "failed:${failures}")
endif()
