# The Windows Installer package, Frametick-VERSION-x64.msi (or -i686), in the build
# tree's top folder: made by every build of a mingw tree where wixl is installed, or
# alone by cmake --build --preset mingw-x64 --target msi. It carries what
# the zip carries (both programs, the README, the licences), installs per user
# without elevation or, with ALLUSERS=1, per machine, and registers the Start menu
# shortcut and "Open with" for the types the window opens. Built by wixl and msibuild
# (Debian's wixl and msitools) from packaging/windows/frametick.wxs.in.

# Fixed for Frametick's whole life: Windows Installer knows every version of one
# program by it, and replaces an older one in place.
set(FRAMETICK_MSI_UPGRADE_CODE 46430942-BC1B-4626-BF78-ECC42FB70347)
# The folder component's own, fixed code (a component without a key file gets none made).
set(FRAMETICK_MSI_FOLDER_COMPONENT B3E38212-5EBD-4687-91CC-80EB4028A50A)
set(FRAMETICK_MSI_PUBLISHER ${CPACK_PACKAGE_VENDOR})
set(FRAMETICK_MSI_PROGID Frametick.Photo)
# wixl takes the files by names relative to the folder it runs in: each is copied
# into packaging/files under the name it is installed with.
set(_icon ${PROJECT_SOURCE_DIR}/app/resources/frametick.ico)
set(FRAMETICK_MSI_ICON frametick.ico)
set(FRAMETICK_MSI_WINDOW frametick.exe)
set(FRAMETICK_MSI_CLI frametick-cli.exe)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(_arch x64)
  set(_wixl_arch x64)
  set(FRAMETICK_MSI_PROGRAM_FILES ProgramFiles64Folder)
else()
  set(_arch i686)
  set(_wixl_arch x86)
  set(FRAMETICK_MSI_PROGRAM_FILES ProgramFilesFolder)
endif()
set(FRAMETICK_MSI ${PROJECT_BINARY_DIR}/Frametick-${PROJECT_VERSION}-${_arch}.msi)

# "Open with" offers Frametick for the photo and raw types the window's Open Photos
# takes, less the metadata sidecars, which are no photos to open: the same types as
# the Linux desktop file's MIME types.
set(_menu ${PROJECT_SOURCE_DIR}/ui/ContextMenu.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_menu})
file(READ ${_menu} _text)
if(NOT _text MATCHES "kPhotoExtensions{([^}]*)}")
  message(FATAL_ERROR "cmake/WindowsInstaller.cmake: no kPhotoExtensions in ${_menu}")
endif()
string(REGEX MATCHALL "\"[a-z0-9]+\"" _extensions "${CMAKE_MATCH_1}")
string(REPLACE "\"" "" _extensions "${_extensions}")
set(_sidecars exv xmp)
list(REMOVE_ITEM _extensions ${_sidecars})
set(FRAMETICK_MSI_TYPES "")
foreach(_ext IN LISTS _extensions)
  string(APPEND FRAMETICK_MSI_TYPES
    "              <RegistryValue Root=\"HKMU\" Key=\"Software\\Classes\\Applications\\frametick.exe\\SupportedTypes\" Name=\".${_ext}\" Type=\"string\" Value=\"\"/>\n"
    "              <RegistryValue Root=\"HKMU\" Key=\"Software\\Classes\\.${_ext}\\OpenWithProgids\" Name=\"${FRAMETICK_MSI_PROGID}\" Type=\"string\" Value=\"\"/>\n")
endforeach()

# The README and the licences, each a component of its own, as in the zip.
set(_documents "${PROJECT_SOURCE_DIR}/app/windows/README.txt=README.txt" "${PROJECT_SOURCE_DIR}/LICENSE=LICENSE.txt")
if(FRAMETICK_HAVE_POSTGRESQL AND FRAMETICK_LIBPQ_LICENCES)
  list(APPEND _documents "${FRAMETICK_LIBPQ_LICENCES}/PostgreSQL-COPYRIGHT.txt=LICENSE-PostgreSQL.txt"
                         "${FRAMETICK_LIBPQ_LICENCES}/OpenSSL-LICENSE.txt=LICENSE-OpenSSL.txt")
endif()
set(FRAMETICK_MSI_DOCUMENTS "")
set(FRAMETICK_MSI_DOCUMENT_REFS "")
set(_files ${PROJECT_BINARY_DIR}/packaging/files)
file(MAKE_DIRECTORY ${_files})
set(_copies
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:frametick> ${_files}/frametick.exe
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:frametick-cli> ${_files}/frametick-cli.exe
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_icon} ${_files}/frametick.ico)
set(_sources ${_icon})
foreach(_document IN LISTS _documents)
  string(REGEX MATCH "^(.*)=([^=]*)$" _ ${_document})
  set(_source ${CMAKE_MATCH_1})
  set(_name ${CMAKE_MATCH_2})
  string(MAKE_C_IDENTIFIER ${_name} _id)
  list(APPEND _sources ${_source})
  list(APPEND _copies COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_source} ${_files}/${_name})
  string(APPEND FRAMETICK_MSI_DOCUMENTS
    "            <Component Id=\"${_id}\" Guid=\"*\" Win64=\"$(var.Win64)\">\n"
    "              <File Id=\"${_id}\" Name=\"${_name}\" Source=\"${_name}\" KeyPath=\"yes\"/>\n"
    "            </Component>\n")
  string(APPEND FRAMETICK_MSI_DOCUMENT_REFS "      <ComponentRef Id=\"${_id}\"/>\n")
endforeach()

set(_template ${PROJECT_SOURCE_DIR}/packaging/windows/frametick.wxs.in)
set(FRAMETICK_MSI_WXS ${PROJECT_BINARY_DIR}/packaging/frametick.wxs)
configure_file(${_template} ${FRAMETICK_MSI_WXS} @ONLY)

find_program(FRAMETICK_WIXL wixl)
find_program(FRAMETICK_MSIBUILD msibuild)
find_package(Python3 COMPONENTS Interpreter QUIET)
set(FRAMETICK_MSI_BUILDER ${PROJECT_SOURCE_DIR}/packaging/windows/build-msi.py)
if(FRAMETICK_WIXL AND FRAMETICK_MSIBUILD AND Python3_Interpreter_FOUND)
  add_custom_command(OUTPUT ${FRAMETICK_MSI}
    ${_copies}
    COMMAND ${Python3_EXECUTABLE} ${FRAMETICK_MSI_BUILDER} ${FRAMETICK_MSI_WXS} ${FRAMETICK_MSI}
            ${PROJECT_VERSION} ${_wixl_arch} ${FRAMETICK_MSI_UPGRADE_CODE}
    WORKING_DIRECTORY ${_files}
    DEPENDS frametick frametick-cli ${FRAMETICK_MSI_WXS} ${FRAMETICK_MSI_BUILDER} ${_sources}
    COMMENT "Windows Installer package ${FRAMETICK_MSI}")
  # Part of every build (it takes a second): the release build makes the package.
  add_custom_target(msi ALL DEPENDS ${FRAMETICK_MSI})
else()
  message(STATUS "No wixl or msibuild: the .msi is not built (apt-get install wixl msitools)")
  add_custom_target(msi
    COMMAND ${CMAKE_COMMAND} -E echo "The .msi needs wixl, msibuild (apt-get install wixl msitools) and python3"
    COMMAND ${CMAKE_COMMAND} -E false)
endif()

# The package under Wine, in a prefix of its own (tests/windows/installer.sh): built
# first by the fixture, as the release builds it.
if(BUILD_TESTING AND TARGET frametick-driver)
  add_test(NAME windows-installer-build COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target msi)
  set(_photo ${PROJECT_SOURCE_DIR}/build/exiv2-source/test/data/exiv2-nikon-d70.jpg)
  if(NOT EXISTS ${_photo})
    set(_photo "")
  endif()
  add_test(NAME windows-installer COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/installer.sh ${PROJECT_SOURCE_DIR}
           ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${_arch} ${FRAMETICK_MSI_UPGRADE_CODE} ${_photo})
  set_tests_properties(windows-installer-build PROPERTIES FIXTURES_SETUP msi LABELS "windows;installer")
  set_tests_properties(windows-installer PROPERTIES FIXTURES_REQUIRED msi LABELS "windows;installer" TIMEOUT 600
    SKIP_RETURN_CODE 77)
endif()
