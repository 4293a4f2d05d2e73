# frametick-cli.exe in a folder without EDSDK.DLL, started from a folder that has the
# test EDSDK.DLL, with another copy on the search path (WINEPATH): it reads a photo as
# the native reader does, a camera reading says the library is missing, and neither
# copy is loaded. A file of that name that is no library is named with the reason.
# Then, with the library beside the program, that copy alone is loaded and the
# reading equals the native one.
#   cmake -DLAUNCHER=… -DEXE=…/frametick-cli.exe -DDLL=…/EDSDK.DLL -DNATIVE=…/frametick-cli
#         -DPHOTO=<a photo with a count> -DSCENARIO=<a scenario with a count> -DWORK=<folder>
#         -P WithoutEdsdk.cmake
# The test library writes its own path to FRAMETICK_EDSDK_LOAD_LOG as it is loaded.
# Run inside tests/wpd/with-emulators.sh, with the WPD test double registered, the
# camera is an emulated body named in FRAMETICK_WPD_PTPIP: it is read over WPD as the
# native reader reads it over libgphoto2, and still neither copy of EDSDK.DLL is
# loaded. (The remaining checks, with EDSDK.DLL beside the program, are the EDSDK
# path's alone and are left out then.)

function(windows_path out path)
  string(REPLACE "/" "\\" path "Z:${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/program ${WORK}/current ${WORK}/path)
file(COPY ${EXE} DESTINATION ${WORK}/program)
file(COPY ${DLL} DESTINATION ${WORK}/current)
file(COPY ${DLL} DESTINATION ${WORK}/path)
get_filename_component(_exe_name ${EXE} NAME)
set(_program ${WORK}/program/${_exe_name})
set(_log ${WORK}/loads.txt)
windows_path(_log_win ${_log})
windows_path(_path_win ${WORK}/path)
windows_path(_photo_win ${PHOTO})
windows_path(_scenario_win ${SCENARIO})

include(${CMAKE_CURRENT_LIST_DIR}/Expect.cmake)

# Runs the program from the folder with the stray copy; sets out, err and status.
function(run_program)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env FRAMETICK_HISTORY=off "FRAMETICK_EDSDK_LOAD_LOG=${_log_win}"
                          "FRAMETICK_VIRTUAL_CAMERA=${_scenario_win}" "WINEPATH=${_path_win}"
                          ${LAUNCHER} ${_program} ${ARGN}
    WORKING_DIRECTORY ${WORK}/current TIMEOUT 120
    OUTPUT_FILE ${WORK}/out.txt ERROR_FILE ${WORK}/err.txt RESULT_VARIABLE got_status)
  file(READ ${WORK}/out.txt got)
  file(READ ${WORK}/err.txt got_err)
  if(got_status EQUAL 77)
    message(FATAL_ERROR "${got_err}")  # the launcher's "SKIPPED" notice
  endif()
  string(REPLACE "\r" "" got "${got}")
  string(REPLACE "\r" "" got_err "${got_err}")
  set(out "${got}" PARENT_SCOPE)
  set(err "${got_err}" PARENT_SCOPE)
  set(status "${got_status}" PARENT_SCOPE)
endfunction()

function(native out)
  execute_process(COMMAND ${NATIVE} --no-history ${ARGN} --json OUTPUT_VARIABLE got ERROR_QUIET TIMEOUT 60)
  set(${out} "${got}" PARENT_SCOPE)
endfunction()

# A member of a JSON object as text; "null" for a null, "" when missing.
function(member out json key)
  string(JSON type ERROR_VARIABLE error TYPE "${json}" ${key})
  if(error)
    set(value "")
  elseif(type STREQUAL "NULL")
    set(value "null")
  else()
    string(JSON value GET "${json}" ${key})
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(loaded out)
  set(lines "")
  if(EXISTS ${_log})
    file(STRINGS ${_log} lines)
  endif()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# A photo: read as the native reader reads it.
native(want_photo --photo ${PHOTO})
run_program(--photo ${_photo_win} --json)
set(same_photo TRUE)
foreach(key model serial_number shutter_count count_source)
  member(a "${want_photo}" ${key})
  member(b "${out}" ${key})
  if(NOT a STREQUAL b OR a STREQUAL "")
    set(same_photo FALSE)
    message(STATUS "  ${key}: native '${a}', windows '${b}'")
  endif()
endforeach()
expect("without EDSDK.DLL it starts and reads a photo (exit ${status}: ${err})" status EQUAL 0)
expect("the photo's reading equals the native reader's" same_photo)

if(DEFINED ENV{FRAMETICK_WPD_PTPIP})
  # A camera over WPD: read, and still no EDSDK.DLL loaded from elsewhere.
  string(REPLACE "," ";" _responders "$ENV{FRAMETICK_WPD_PTPIP}")
  list(GET _responders 0 _first)
  string(REGEX REPLACE ".*:" "" _port "${_first}")
  file(MAKE_DIRECTORY ${WORK}/home)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env HOME=${WORK}/home LC_ALL=C
                          ${NATIVE} --no-history --port=ptpip:127.0.0.1:${_port}:${_port} --json
    OUTPUT_VARIABLE want_camera ERROR_QUIET TIMEOUT 60)
  run_program(--json)
  set(same_camera TRUE)
  foreach(key model serial_number shutter_count count_source wear_percent)
    member(a "${want_camera}" ${key})
    member(b "${out}" ${key})
    if(NOT a STREQUAL b OR a STREQUAL "")
      set(same_camera FALSE)
      message(STATUS "  ${key}: native '${a}', windows '${b}'")
    endif()
  endforeach()
  expect("without EDSDK.DLL a camera is read over WPD (exit ${status}: ${err})" status EQUAL 0)
  expect("the camera's reading over WPD equals the native reader's" same_camera)
  loaded(lines)
  expect("reading over WPD loaded no EDSDK.DLL from the current folder or the search path (loaded: '${lines}')"
         NOT lines)
  if(failures)
    message(FATAL_ERROR "failed:${failures}")
  endif()
  return()
endif()

# A camera: no count, and the note says why.
run_program(--json)
member(count "${out}" shutter_count)
member(note "${out}" note)
expect("a camera reading without EDSDK.DLL ends with no count (exit ${status})" status EQUAL 1)
expect("no count without EDSDK.DLL (got '${count}')" count STREQUAL "null")
string(FIND "${note}" "EDSDK.DLL is not in the program's folder" at)
expect("the note says EDSDK.DLL is missing from the program's folder: '${note}'" NOT at EQUAL -1)
loaded(lines)
expect("no EDSDK.DLL loaded from the current folder or the search path (loaded: '${lines}')" NOT lines)

# A file of that name that is no library: named with the reason, nothing crashes.
file(WRITE ${WORK}/program/EDSDK.DLL "not a library\n")
run_program(--json)
member(note "${out}" note)
string(FIND "${note}" "EDSDK.DLL cannot be loaded (" at)
expect("a broken EDSDK.DLL ends with no count (exit ${status})" status EQUAL 1)
expect("the note names the broken EDSDK.DLL and why: '${note}'" NOT at EQUAL -1)

# Beside the program: loaded from there, and the reading is the native one.
file(COPY ${DLL} DESTINATION ${WORK}/program)
native(want_camera --virtual-camera=${SCENARIO})
run_program(--json)
expect("with EDSDK.DLL beside it the camera is read (exit ${status}: ${err})" status EQUAL 0)
expect("the reading equals the native reader's" out STREQUAL want_camera)
loaded(lines)
list(LENGTH lines loads)
string(TOUPPER "${lines}" upper)
string(REGEX MATCH "\\\\PROGRAM\\\\EDSDK\\.DLL$" beside "${upper}")
expect("EDSDK.DLL loaded once (loaded: '${lines}')" loads EQUAL 1)
expect("the copy beside the program is the one loaded ('${lines}')" beside)

if(failures)
  message(FATAL_ERROR "failed:${failures}")
endif()
