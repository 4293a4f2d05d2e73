# Tests of a cross (mingw) build run under Wine through CMAKE_CROSSCOMPILING_EMULATOR,
# in a Wine prefix of the build tree's own, with one persistent wineserver for the
# whole run: the fixture "wine" starts it before the first test and stops it after
# the last.
set(FRAMETICK_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine)
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(FRAMETICK_WINE_ARCH win64)
else()
  set(FRAMETICK_WINE_ARCH win32)
endif()
set(FRAMETICK_WINE_ENVIRONMENT
  "WINEPREFIX=${FRAMETICK_WINE_PREFIX}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=winemenubuilder.exe=d")
# What the launcher answers when this machine cannot run the program (no 32-bit Wine).
set(FRAMETICK_WINE_SKIP 77)
set(FRAMETICK_WINE_SKIP_NOTICE "SKIPPED: this machine cannot run 32-bit programs")

# Marks tests as run under Wine: the prefix, the server, the skip code.
function(frametick_wine_tests)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine SKIP_RETURN_CODE ${FRAMETICK_WINE_SKIP}
    SKIP_REGULAR_EXPRESSION "${FRAMETICK_WINE_SKIP_NOTICE}")
  set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT "${FRAMETICK_WINE_ENVIRONMENT}")
  set_property(TEST ${ARGN} APPEND PROPERTY LABELS windows)
endfunction()

get_property(_fixture_added GLOBAL PROPERTY FRAMETICK_WINE_FIXTURE)
if(NOT _fixture_added)
  set_property(GLOBAL PROPERTY FRAMETICK_WINE_FIXTURE ON)
  add_test(NAME wine-server-up COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --up ${FRAMETICK_WINE_ARCH})
  add_test(NAME wine-server-down COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --down)
  set_tests_properties(wine-server-up PROPERTIES FIXTURES_SETUP wine
    ENVIRONMENT "${FRAMETICK_WINE_ENVIRONMENT}" SKIP_RETURN_CODE ${FRAMETICK_WINE_SKIP} TIMEOUT 300)
  set_tests_properties(wine-server-down PROPERTIES FIXTURES_CLEANUP wine
    ENVIRONMENT "${FRAMETICK_WINE_ENVIRONMENT}")
endif()

# A GoogleTest suite of a cross build is one CTest test, run under Wine: listing
# its tests one by one would mean running Wine at build time. The suites' own
# CMakeLists call gtest_discover_tests as in a native build.
function(gtest_discover_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 _suite "" "DISCOVERY_TIMEOUT;TEST_PREFIX;TEST_SUFFIX;WORKING_DIRECTORY"
                        "PROPERTIES;EXTRA_ARGS;TEST_LIST;DISCOVERY_MODE")
  add_test(NAME ${_suite_TEST_PREFIX}${target}${_suite_TEST_SUFFIX} COMMAND ${target} ${_suite_EXTRA_ARGS})
  if(_suite_WORKING_DIRECTORY)
    set_tests_properties(${_suite_TEST_PREFIX}${target}${_suite_TEST_SUFFIX} PROPERTIES
      WORKING_DIRECTORY ${_suite_WORKING_DIRECTORY})
  endif()
  if(_suite_PROPERTIES)
    set_tests_properties(${_suite_TEST_PREFIX}${target}${_suite_TEST_SUFFIX} PROPERTIES ${_suite_PROPERTIES})
  endif()
  frametick_wine_tests(${_suite_TEST_PREFIX}${target}${_suite_TEST_SUFFIX})
endfunction()
