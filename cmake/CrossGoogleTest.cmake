# GoogleTest for a cross build: Debian packages it for the host only, so a cross
# build compiles it from Debian's source (package googletest, /usr/src/googletest).
# Only what a suite links is built, and nothing of it is installed.
set(FRAMETICK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for cross builds")
if(NOT EXISTS ${FRAMETICK_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources at ${FRAMETICK_GOOGLETEST_SOURCE} (Debian package googletest); "
                      "configure with -DBUILD_TESTING=OFF to build without the tests")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${FRAMETICK_GOOGLETEST_SOURCE} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
foreach(_lib IN ITEMS gtest gtest_main gmock gmock_main)
  if(TARGET ${_lib} AND NOT TARGET GTest::${_lib})
    add_library(GTest::${_lib} ALIAS ${_lib})
  endif()
endforeach()
