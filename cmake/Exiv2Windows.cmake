# libexiv2 for the Windows builds: compiled once per build tree from the exiv2 source
# in Debian's source package (the version the Linux build links), static, with only
# what the photo reader needs. It gives the target `exiv2lib`, the name Debian's
# exiv2 package gives it, and makes find_package(exiv2) find this one.
#
# Left out: the XMP SDK (the reader takes nothing from XMP), network access, lens
# names, video, the sample programs, the exiv2 command and the tests. Kept: PNG
# (with zlib from Debian's libz-mingw-w64-dev, linked statically) and BMFF (HEIF).

include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/Exiv2Parts.cmake)

set(FRAMETICK_EXIV2_SOURCE ${PROJECT_SOURCE_DIR}/build/exiv2-source CACHE PATH
    "The exiv2 source the Windows builds compile (scripts/fetch-photo-fixtures.sh puts it there)")
set(FRAMETICK_EXIV2_JOBS 2 CACHE STRING "Parallel jobs for the one-time libexiv2 build")

# Another build tree of the same architecture may lend its library instead.
set(FRAMETICK_EXIV2_PREBUILT "" CACHE PATH
    "An install of the cross-built libexiv2 (a build tree's exiv2/ folder) to use instead of building it here")

set(_zlib ${CMAKE_FIND_ROOT_PATH}/lib/libz.a)
if(NOT EXISTS ${_zlib})
  message(FATAL_ERROR "No static zlib at ${_zlib}: install Debian's libz-mingw-w64-dev")
endif()

if(FRAMETICK_EXIV2_PREBUILT)
  set(_exiv2_prefix ${FRAMETICK_EXIV2_PREBUILT})
  set(_exiv2_library ${_exiv2_prefix}/lib/libexiv2.a)
  if(NOT EXISTS ${_exiv2_library})
    message(FATAL_ERROR "FRAMETICK_EXIV2_PREBUILT: no ${_exiv2_library}")
  endif()
else()
  if(NOT EXISTS ${FRAMETICK_EXIV2_SOURCE}/src/image.cpp)
    message(FATAL_ERROR "No exiv2 source at ${FRAMETICK_EXIV2_SOURCE}: run scripts/fetch-photo-fixtures.sh first, "
                        "or set FRAMETICK_EXIV2_SOURCE")
  endif()

  set(_exiv2_prefix ${PROJECT_BINARY_DIR}/exiv2)
  set(_exiv2_library ${_exiv2_prefix}/lib/libexiv2.a)

  # Static throughout, each function in its own section so that the programs keep
  # only what they call; exiv2lib_STATIC turns the library's dllimport markers off.
  set(_exiv2_flags "-Dexiv2lib_STATIC -ffunction-sections -fdata-sections")
  set(_exiv2_args
    -G ${CMAKE_GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=MinSizeRel
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DCMAKE_INSTALL_LIBDIR=lib
    -DCMAKE_CXX_FLAGS=${_exiv2_flags}
    -DCMAKE_C_FLAGS=${_exiv2_flags}
    -DEXIV2_ENABLE_XMP=OFF
    -DZLIB_LIBRARY=${_zlib}
    -DZLIB_INCLUDE_DIR=${CMAKE_FIND_ROOT_PATH}/include
    -DEXIV2_ENABLE_WIN_UNICODE=OFF
    ${FRAMETICK_EXIV2_PARTS})
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    list(APPEND _exiv2_args -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()

  ExternalProject_Add(exiv2_windows
    SOURCE_DIR ${FRAMETICK_EXIV2_SOURCE}
    PREFIX ${_exiv2_prefix}/stamps
    BINARY_DIR ${_exiv2_prefix}/build
    INSTALL_DIR ${_exiv2_prefix}
    CMAKE_ARGS ${_exiv2_args}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target exiv2lib -j ${FRAMETICK_EXIV2_JOBS}
    BUILD_BYPRODUCTS ${_exiv2_library}
    USES_TERMINAL_CONFIGURE ON
    USES_TERMINAL_BUILD ON
    LOG_CONFIGURE ON
    LOG_BUILD ON
    LOG_INSTALL ON
    LOG_OUTPUT_ON_FAILURE ON)
endif()

file(MAKE_DIRECTORY ${_exiv2_prefix}/include)
add_library(exiv2lib STATIC IMPORTED GLOBAL)
set_target_properties(exiv2lib PROPERTIES
  IMPORTED_LOCATION ${_exiv2_library}
  INTERFACE_INCLUDE_DIRECTORIES ${_exiv2_prefix}/include
  INTERFACE_COMPILE_DEFINITIONS exiv2lib_STATIC
  INTERFACE_LINK_LIBRARIES "${_zlib};psapi;ws2_32;shell32")
if(TARGET exiv2_windows)
  add_dependencies(exiv2lib exiv2_windows)
endif()

# find_package(exiv2) in the cross build finds the target above, never the host's.
frametick_exiv2_package("The cross-built libexiv2 (cmake/Exiv2Windows.cmake)")
