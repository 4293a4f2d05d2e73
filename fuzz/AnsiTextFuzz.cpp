// The text conversions over any bytes: every 8-bit text survives the way to UTF-8
// and back; UTF-16 and UTF-8 say the same; a UTF-8 text the code page can hold comes
// back unchanged; what is made printable holds no control character.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "camera/AnsiText.h"
#include "camera/PrintableText.h"

namespace {

using namespace frametick;

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string out;
    while (!text.empty()) {
        const auto c = takeUtf8(text);
        FRAMETICK_FUZZ_CHECK(c.has_value());
        FRAMETICK_FUZZ_CHECK(*c < 0x10000);  // every code page character is in the BMP
        out.push_back(static_cast<char16_t>(*c));
    }
    return out;
}

// Valid UTF-8 without C0, DEL or C1 controls.
bool printableOnly(std::string_view text) {
    while (!text.empty()) {
        const auto c = takeUtf8(text);
        if (!c || *c < 0x20 || (*c >= 0x7F && *c < 0xA0)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string utf8 = ansiToUtf8(bytes);
    const auto back = utf8ToAnsi(utf8);
    FRAMETICK_FUZZ_CHECK(back.has_value() && *back == bytes);
    FRAMETICK_FUZZ_CHECK(ansiToUtf16(bytes) == utf8ToUtf16(utf8));

    if (const auto ansi = utf8ToAnsi(bytes)) FRAMETICK_FUZZ_CHECK(ansiToUtf8(*ansi) == bytes);

    FRAMETICK_FUZZ_CHECK(printableOnly(printable(bytes)));
    const std::string quoted = printableQuoted(bytes);
    FRAMETICK_FUZZ_CHECK(printableOnly(quoted));
    FRAMETICK_FUZZ_CHECK(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');
    return 0;
}
