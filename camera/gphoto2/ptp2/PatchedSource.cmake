# The ptp2 driver's sources from Debian's libgphoto2 source, patched with
# bounded-reads.patch, tcp-nodelay.patch, olympus-pc-mode.patch and usb-bounded-opening.patch into this directory's binary folder: FRAMETICK_PTP2_SOURCES
# (their paths) and FRAMETICK_LIBGPHOTO2_SOURCE (the unpatched source, for its
# headers). Included by the driver's build and by the fuzz target over its decoders;
# needs GPHOTO2_VERSION (pkg_check_modules of libgphoto2).
# scripts/fetch-libgphoto2-source.sh puts the source in build/; configuring fetches
# it when it is not there.
set(FRAMETICK_LIBGPHOTO2_SOURCE ${PROJECT_SOURCE_DIR}/build/libgphoto2-source CACHE PATH
    "Debian's libgphoto2 source, of which the ptp2 driver is built (scripts/fetch-libgphoto2-source.sh)")
if(NOT EXISTS ${FRAMETICK_LIBGPHOTO2_SOURCE}/camlibs/ptp2/ptpip.c)
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fetch-libgphoto2-source.sh
                  RESULT_VARIABLE _fetched OUTPUT_QUIET)
  if(NOT _fetched EQUAL 0 OR NOT EXISTS ${FRAMETICK_LIBGPHOTO2_SOURCE}/camlibs/ptp2/ptpip.c)
    message(FATAL_ERROR "No libgphoto2 source at ${FRAMETICK_LIBGPHOTO2_SOURCE}: "
                        "run scripts/fetch-libgphoto2-source.sh")
  endif()
endif()
file(READ ${FRAMETICK_LIBGPHOTO2_SOURCE}/VERSION _source_version)
string(STRIP "${_source_version}" _source_version)
if(NOT _source_version VERSION_EQUAL GPHOTO2_VERSION)
  message(FATAL_ERROR "The libgphoto2 source is ${_source_version}, the library ${GPHOTO2_VERSION}: "
                      "remove ${FRAMETICK_LIBGPHOTO2_SOURCE} and configure again")
endif()

find_program(FRAMETICK_PATCH patch REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PTP2_DEPS REQUIRED IMPORTED_TARGET libxml-2.0 libjpeg)

set(_sources ptp.c library.c usb.c ptpip.c config.c olympus-wrap.c chdk.c fujiptpip.c)
set(_patched ${CMAKE_CURRENT_BINARY_DIR}/ptp2-source)
set(_outputs)
foreach(_file IN LISTS _sources)
  list(APPEND _outputs ${_patched}/camlibs/ptp2/${_file})
endforeach()
# Each patch is one change, small enough to send upstream on its own, applied in order.
set(_patches ${CMAKE_CURRENT_LIST_DIR}/bounded-reads.patch ${CMAKE_CURRENT_LIST_DIR}/tcp-nodelay.patch
             ${CMAKE_CURRENT_LIST_DIR}/olympus-pc-mode.patch ${CMAKE_CURRENT_LIST_DIR}/usb-bounded-opening.patch)
set(_apply)
foreach(_patch IN LISTS _patches)
  list(APPEND _apply COMMAND ${FRAMETICK_PATCH} --quiet --forward -p1 -d ${_patched} -i ${_patch})
endforeach()
add_custom_command(
  OUTPUT ${_outputs}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_patched}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_patched}/camlibs
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${FRAMETICK_LIBGPHOTO2_SOURCE}/camlibs/ptp2 ${_patched}/camlibs/ptp2
  ${_apply}
  DEPENDS ${_patches} ${FRAMETICK_LIBGPHOTO2_SOURCE}/VERSION
  COMMENT "Patching libgphoto2's ptp2 driver"
  VERBATIM)

set(FRAMETICK_PTP2_SOURCES ${_outputs})
