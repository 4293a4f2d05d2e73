# Runs ExifTool, the reference, once over the fixture folder and writes one line per
# file: its absolute path, then ExifTool's ShutterCount and MechanicalShutterCount
# (each "-" when ExifTool finds none), separated by tabs.
# Usage: cmake -DEXIFTOOL=... -DFIXTURES=... -DOUTPUT=... -P ExifToolReference.cmake
execute_process(
  COMMAND ${EXIFTOOL} -ext * -n -T -FilePath -ShutterCount -MechanicalShutterCount -r ${FIXTURES}
  OUTPUT_FILE ${OUTPUT}.part
  ERROR_VARIABLE _errors
  RESULT_VARIABLE _status)
file(STRINGS ${OUTPUT}.part _lines)
list(LENGTH _lines _count)
# ExifTool exits non-zero when some files give errors (the corpus holds broken files on
# purpose); a run that listed nothing is the failure.
if(_count EQUAL 0)
  message(FATAL_ERROR "ExifTool listed no files in ${FIXTURES} (status ${_status}): ${_errors}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
message(STATUS "ExifTool read ${_count} files")
