# libexiv2, expat and zlib for the WebAssembly build: compiled once per build tree
# with emscripten from Debian's source packages (emscripten's own ports would
# download them), static, -O2, with only what the photo reader needs
# (cmake/Exiv2Parts.cmake). It gives the target `exiv2lib`, as cmake/Exiv2Windows.cmake
# does for the Windows builds, and makes find_package(exiv2) find it. Unlike the
# Windows builds it keeps XMP (with expat), so that sidecar files and the XMP of HEIF
# photos read as on Linux.

include(ExternalProject)
include(${CMAKE_CURRENT_LIST_DIR}/Exiv2Parts.cmake)

set(FRAMETICK_EXIV2_SOURCE ${PROJECT_SOURCE_DIR}/build/exiv2-source CACHE PATH
    "The exiv2 source (scripts/fetch-photo-fixtures.sh puts it there)")
set(FRAMETICK_ZLIB_SOURCE ${PROJECT_SOURCE_DIR}/build/zlib-source CACHE PATH
    "The zlib source (scripts/fetch-web-sources.sh puts it there)")
set(FRAMETICK_EXPAT_SOURCE ${PROJECT_SOURCE_DIR}/build/expat-source CACHE PATH
    "The expat source (scripts/fetch-web-sources.sh puts it there)")
set(FRAMETICK_EXIV2_JOBS 2 CACHE STRING "Parallel jobs for the one-time libexiv2 build")
foreach(_needed "${FRAMETICK_EXIV2_SOURCE}/src/image.cpp" "${FRAMETICK_ZLIB_SOURCE}/inflate.c"
        "${FRAMETICK_EXPAT_SOURCE}/expat/lib/xmlparse.c")
  if(NOT EXISTS ${_needed})
    message(FATAL_ERROR "No ${_needed}: run scripts/fetch-photo-fixtures.sh and scripts/fetch-web-sources.sh first")
  endif()
endforeach()

set(_deps ${PROJECT_BINARY_DIR}/wasm-deps)
set(_zlib ${_deps}/lib/libz.a)
set(_exiv2_library ${_deps}/lib/libexiv2.a)
set(_exiv2_xmp ${_deps}/lib/libexiv2-xmp.a)
set(_expat ${_deps}/lib/libexpat.a)  # frametick_expat's
set(_optimise -O2)
set(_common_args
  -G ${CMAKE_GENERATOR}
  -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
  -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_C_FLAGS_RELEASE=${_optimise}
  -DCMAKE_CXX_FLAGS_RELEASE=${_optimise}
  -DCMAKE_INSTALL_PREFIX=${_deps}
  -DCMAKE_INSTALL_LIBDIR=lib)

# zlib's own build writes into its source folder and wants files Debian's source
# leaves out (win32/): its library's sources are compiled here instead.
enable_language(C)
set(_zlib_sources adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees
    trees uncompr zutil)
list(TRANSFORM _zlib_sources PREPEND ${FRAMETICK_ZLIB_SOURCE}/)
list(TRANSFORM _zlib_sources APPEND .c)
add_library(frametick_zlib STATIC ${_zlib_sources})
set_target_properties(frametick_zlib PROPERTIES OUTPUT_NAME z ARCHIVE_OUTPUT_DIRECTORY ${_deps}/lib)
target_compile_options(frametick_zlib PRIVATE ${_optimise})
target_compile_definitions(frametick_zlib PRIVATE HAVE_UNISTD_H HAVE_STDARG_H)
target_include_directories(frametick_zlib PUBLIC ${FRAMETICK_ZLIB_SOURCE})

# expat likewise: Debian's patches test its switches as numbers (XML_DTD == 1), as
# its autotools build defines them and its CMake build does not; the configuration
# the library needs is written here in that form.
set(_expat_config ${_deps}/expat-config)
file(MAKE_DIRECTORY ${_expat_config})
file(WRITE ${_expat_config}/expat_config.h [=[
#ifndef EXPAT_CONFIG_H
#define EXPAT_CONFIG_H 1
#define BYTEORDER 1234
#define HAVE_FCNTL_H 1
#define HAVE_STDINT_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_UNISTD_H 1
#define STDC_HEADERS 1
#define XML_CONTEXT_BYTES 1024
#define XML_DEV_URANDOM 1
#define XML_DTD 1
#define XML_NS 1
#endif
]=])
add_library(frametick_expat STATIC ${FRAMETICK_EXPAT_SOURCE}/expat/lib/xmlparse.c
            ${FRAMETICK_EXPAT_SOURCE}/expat/lib/xmlrole.c ${FRAMETICK_EXPAT_SOURCE}/expat/lib/xmltok.c)
set_target_properties(frametick_expat PROPERTIES OUTPUT_NAME expat ARCHIVE_OUTPUT_DIRECTORY ${_deps}/lib)
target_compile_options(frametick_expat PRIVATE ${_optimise})
target_include_directories(frametick_expat PRIVATE ${_expat_config} PUBLIC ${FRAMETICK_EXPAT_SOURCE}/expat/lib)

# Exceptions as WebAssembly's own (the reader's notes come from exceptions thrown
# inside libexiv2), so the library and the module agree on them.
ExternalProject_Add(exiv2_wasm
  DEPENDS frametick_zlib frametick_expat
  SOURCE_DIR ${FRAMETICK_EXIV2_SOURCE}
  PREFIX ${_deps}/exiv2-stamps
  BINARY_DIR ${_deps}/exiv2-build
  CMAKE_ARGS ${_common_args}
    "-DCMAKE_CXX_FLAGS=-fwasm-exceptions"
    -DEXIV2_ENABLE_XMP=ON
    -DEXPAT_LIBRARY=${_expat}
    -DEXPAT_INCLUDE_DIR=${FRAMETICK_EXPAT_SOURCE}/expat/lib
    ${FRAMETICK_EXIV2_PARTS}
    -DZLIB_LIBRARY=${_zlib}
    -DZLIB_INCLUDE_DIR=${FRAMETICK_ZLIB_SOURCE}
    # The hardening flags exiv2 adds where the compiler takes them: WebAssembly keeps
    # return addresses out of linear memory, and emscripten's C library has no stack
    # canary for them to link with.
    -DHAS_FSTACK_PROTECTOR_STRONG=OFF
    -DHAS_FSTACK_CLASH_PROTECTION=OFF
    -DHAS_FCF_PROTECTION=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target exiv2lib -j ${FRAMETICK_EXIV2_JOBS}
  BUILD_BYPRODUCTS ${_exiv2_library} ${_exiv2_xmp}
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

file(MAKE_DIRECTORY ${_deps}/include)
add_library(exiv2lib STATIC IMPORTED GLOBAL)
set_target_properties(exiv2lib PROPERTIES
  IMPORTED_LOCATION ${_exiv2_library}
  INTERFACE_INCLUDE_DIRECTORIES ${_deps}/include
  INTERFACE_LINK_LIBRARIES "${_exiv2_xmp};frametick_expat;frametick_zlib"
  # libexiv2 0.27 hands images over in std::auto_ptr, which emscripten's libc++ keeps
  # past C++14 only when asked.
  INTERFACE_COMPILE_DEFINITIONS _LIBCPP_ENABLE_CXX17_REMOVED_AUTO_PTR)
add_dependencies(exiv2lib exiv2_wasm)

frametick_exiv2_package("The libexiv2 built with emscripten (cmake/Exiv2Wasm.cmake)")
