# The packages users install, made with CPack (cpack in the build tree):
# - Linux: a Debian package, frametick_VERSION_amd64.deb, with both programs in
#   /usr/bin, the desktop entry, the icons, the man pages and the copyright file;
#   its dependencies come from dpkg-shlibdeps; and the web page's folder (the wasm
#   preset's build/wasm/web/, when it was built) in /usr/share/frametick/web.
# - Windows: a zip of the release, frametick.exe and frametick-cli.exe with a
#   README and the licences. Never the test EDSDK.DLL: users bring Canon's own.
set(CPACK_PACKAGE_NAME frametick)
set(CPACK_PACKAGE_VENDOR "The Frametick developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "read a camera's shutter count")
set(CPACK_PACKAGE_HOMEPAGE_URL ${FRAMETICK_WEB_ADDRESS})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME frametick-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  install(FILES ${PROJECT_SOURCE_DIR}/app/windows/README.txt DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  # libpq and OpenSSL are linked into the programs: their licences ask for their
  # texts to go with them (PostgreSQL's licence, OpenSSL's Apache License 2.0).
  if(FRAMETICK_HAVE_POSTGRESQL AND FRAMETICK_LIBPQ_LICENCES)
    install(FILES ${FRAMETICK_LIBPQ_LICENCES}/PostgreSQL-COPYRIGHT.txt DESTINATION . RENAME LICENSE-PostgreSQL.txt)
    install(FILES ${FRAMETICK_LIBPQ_LICENCES}/OpenSSL-LICENSE.txt DESTINATION . RENAME LICENSE-OpenSSL.txt)
  endif()
else()
  include(GNUInstallDirs)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Frametick developers <frametick@frametick.example>")
  set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The summary above is the description's first line.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Frametick reads a camera's shutter count over USB, through
libgphoto2: from Canon EOS, Fujifilm and OM System bodies directly, and from
the newest photo on the card of any other, together with six identification
texts: product name, serial number, firmware version, owner, artist and
copyright. It comes as a window (frametick) and as a command-line reader with
JSON output (frametick-cli).
It also reads the count that Nikon, Pentax, Ricoh GR, Sony and some Canon bodies keep in
their photos (JPEG, HEIF, CR3, NEF, ARW, PEF, DNG and other raw files): drop a
photo on the window, open it with Frametick from a file manager, or name it on
the command line.
It keeps every count in a local history, or in a PostgreSQL database that
several desks share (readings made while the server is away wait on the desk),
shows each body's pace and the date it reaches its rated life, and writes a
page to share.
The web page in /usr/share/frametick/web reads the count of a photo in any
browser, on the device itself: serve the folder as plain static files.")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # libpq is loaded when a server history connects, where the library scan cannot
  # see it: named here, so that a build with it never ships without it.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
  if(FRAMETICK_HAVE_POSTGRESQL)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS libpq5)
  endif()
  # Qt loads its display plugins at run time, where the library scan cannot see
  # them; the window's Tahoma comes from Wine's fonts when they are there.
  if(TARGET frametick)
    list(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-wine)
  endif()

  list(JOIN CPACK_DEBIAN_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

  set(_doc ${CMAKE_INSTALL_DATADIR}/doc/frametick)
  install(FILES ${PROJECT_SOURCE_DIR}/app/linux/copyright DESTINATION ${_doc})
  # Debian wants the man pages and the changelog compressed with gzip -9.
  set(_gzipped ${PROJECT_BINARY_DIR}/gzipped)
  file(MAKE_DIRECTORY ${_gzipped})
  set(_pages frametick-cli.1)
  if(TARGET frametick)
    list(APPEND _pages frametick.1)
  endif()
  foreach(_file IN LISTS _pages ITEMS changelog)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/linux/${_file})
    file(ARCHIVE_CREATE OUTPUT ${_gzipped}/${_file}.gz PATHS ${PROJECT_SOURCE_DIR}/app/linux/${_file}
         FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9 MTIME 0)
  endforeach()
  foreach(_page IN LISTS _pages)
    install(FILES ${_gzipped}/${_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  install(FILES ${_gzipped}/changelog.gz DESTINATION ${_doc})

  # The web page, built apart by the wasm preset (emscripten), goes in as built.
  set(FRAMETICK_WEB_FOLDER ${PROJECT_SOURCE_DIR}/build/wasm/web CACHE PATH
      "The built web page (cmake --build --preset wasm) that the Debian package carries")
  if(EXISTS ${FRAMETICK_WEB_FOLDER}/frametick-module.wasm)
    install(DIRECTORY ${FRAMETICK_WEB_FOLDER}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/frametick/web
            FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  else()
    message(STATUS "No web page at ${FRAMETICK_WEB_FOLDER}: the package leaves it out (build the wasm preset first)")
  endif()
endif()

include(CPack)
