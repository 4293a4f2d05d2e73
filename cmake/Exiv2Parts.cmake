# The parts of libexiv2 that every build compiling it from Debian's source leaves
# out or keeps, whatever the platform: out, network access, lens names, video, the
# sample programs, the exiv2 command, the tests and the documentation; kept, PNG (with
# zlib) and BMFF (HEIF, CR3). Each build adds its own XMP choice, compiler and zlib.
set(FRAMETICK_EXIV2_PARTS
  -DBUILD_SHARED_LIBS=OFF
  -DEXIV2_ENABLE_EXTERNAL_XMP=OFF
  -DEXIV2_ENABLE_PNG=ON
  -DEXIV2_ENABLE_BMFF=ON
  -DEXIV2_ENABLE_NLS=OFF
  -DEXIV2_ENABLE_PRINTUCS2=ON
  -DEXIV2_ENABLE_LENSDATA=OFF
  -DEXIV2_ENABLE_VIDEO=OFF
  -DEXIV2_ENABLE_WEBREADY=OFF
  -DEXIV2_ENABLE_CURL=OFF
  -DEXIV2_ENABLE_SSH=OFF
  -DEXIV2_BUILD_SAMPLES=OFF
  -DEXIV2_BUILD_EXIV2_COMMAND=OFF
  -DEXIV2_BUILD_UNIT_TESTS=OFF
  -DEXIV2_BUILD_FUZZ_TESTS=OFF
  -DEXIV2_BUILD_DOC=OFF
  -DCMAKE_DISABLE_FIND_PACKAGE_Iconv=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON)

# Makes find_package(exiv2) in this build find the target exiv2lib, already made from
# the source, never the host's: `what` names that library in the files written.
function(frametick_exiv2_package what)
  set(_config ${PROJECT_BINARY_DIR}/exiv2-config)
  file(WRITE ${_config}/exiv2Config.cmake "# ${what} is target exiv2lib already.\n")
  file(WRITE ${_config}/exiv2ConfigVersion.cmake
    "set(PACKAGE_VERSION 0.27.6)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n"
    "if(PACKAGE_FIND_VERSION VERSION_EQUAL PACKAGE_VERSION)\n  set(PACKAGE_VERSION_EXACT TRUE)\nendif()\n")
  set(exiv2_DIR ${_config} CACHE PATH "${what}: its package configuration" FORCE)
endfunction()
