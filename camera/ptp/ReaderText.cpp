#include "ReaderText.h"

#include <algorithm>

#include "camera/AnsiText.h"

namespace frametick::ptp {

std::string ptpStringAsSdkText(std::string_view utf8) { return utf8ToAnsiReplacing(utf8); }

std::string bytesUpToZero(std::span<const std::uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

}  // namespace frametick::ptp
