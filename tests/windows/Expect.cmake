# The checks of a Windows test script run with cmake -P: expect(WHAT CONDITION...)
# prints PASS or FAIL WHAT as if(CONDITION...) holds and keeps the failures, which
# the script names at its end.

set(failures "")
function(expect what)
  if(${ARGN})
    message(STATUS "PASS ${what}")
  else()
    message(STATUS "FAIL ${what}")
    set(failures "${failures}\n  ${what}" PARENT_SCOPE)
  endif()
endfunction()
