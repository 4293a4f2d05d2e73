# Build settings that change what the program carries.

set(FRAMETICK_WEB_ADDRESS "https://frametick.example" CACHE STRING
    "The address the window's link label shows and opens: an absolute http or https address of scheme and host alone")
set(_label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
if(NOT FRAMETICK_WEB_ADDRESS MATCHES "^https?://${_label}(\\.${_label})*$")
  message(FATAL_ERROR "FRAMETICK_WEB_ADDRESS='${FRAMETICK_WEB_ADDRESS}' is not an absolute http or https address "
                      "of scheme and host alone (for example https://frametick.example)")
endif()

option(FRAMETICK_WITH_STYLE "Carry the Auric style among the program's resources" ON)
option(FRAMETICK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(FRAMETICK_FUZZ "Build the libFuzzer targets in fuzz/ (clang), everything with the sanitizers" OFF)
# Only the core, the virtual camera, the photo reader and the command-line reader,
# with their tests: what the sanitizer build checks.
option(FRAMETICK_CORE_ONLY "Build only the core, the virtual camera and the command-line reader" OFF)
