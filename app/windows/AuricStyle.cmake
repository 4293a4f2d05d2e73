# Writes the Auric style resource from the one palette in ui/AuricPalette.h:
#   cmake -DPALETTE=ui/AuricPalette.h -DOUTPUT=auric.style -P AuricStyle.cmake
file(READ ${PALETTE} palette)
string(REGEX MATCHALL "inline constexpr Colour k[A-Za-z]+\\{0x[0-9A-Fa-f][0-9A-Fa-f], 0x[0-9A-Fa-f][0-9A-Fa-f], 0x[0-9A-Fa-f][0-9A-Fa-f]\\}"
       entries "${palette}")
if(NOT entries)
  message(FATAL_ERROR "${PALETTE} holds no colours")
endif()
set(style "FrametickStyle 1\nName=Auric\n")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*Colour k([A-Za-z]+)\\{0x(..), 0x(..), 0x(..)\\}" "\\1=\\2\\3\\4" line "${entry}")
  string(TOUPPER "${line}" upper)
  string(REGEX REPLACE "=.*" "" name "${line}")
  string(REGEX REPLACE ".*=" "" value "${upper}")
  string(APPEND style "${name}=${value}\n")
endforeach()
file(WRITE ${OUTPUT}.tmp "${style}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
