#include "ReportFileName.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "Utf8Char.h"
#include "ui/CharacterClasses.h"

namespace frametick::app {
namespace {

constexpr std::string_view kExtension = ".html";
constexpr std::string_view kUnnamed = "Frametick report";

// The device names, upper case; "COM\u00b9" and the like count as well.
constexpr std::array<std::string_view, 32> kReservedNames{
    "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$",
    "COM0", "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
    "LPT0", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
    "COM\xC2\xB9", "COM\xC2\xB2", "COM\xC2\xB3", "LPT\xC2\xB9", "LPT\xC2\xB2", "LPT\xC2\xB3",
};

// Characters Windows refuses in a name, besides the controls.
constexpr std::string_view kRefused = "<>:\"/\\|?*";

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The text with what a name cannot hold replaced, and runs of spaces made one.
std::string cleaned(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const Utf8Char d = utf8CharAt(text, 0);
        const std::size_t used = d.length ? d.length : 1;
        if (d.length == 0 || isControl(d.code) || (d.length == 1 && kRefused.find(text[0]) != std::string_view::npos))
            out += '_';
        // Unseen characters are left out: a name that shows the same must be the same.
        else if (!ui::isInvisible(d.code) && !(text[0] == ' ' && (out.empty() || out.back() == ' ')))
            out.append(text.substr(0, used));
        text.remove_prefix(used);
    }
    return out;
}

// Cut to at most `bytes`, never inside a character.
void cutTo(std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return;
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
}

// Windows drops trailing dots and spaces, and a leading dot hides a file on Linux.
void trim(std::string& stem) {
    const auto first = stem.find_first_not_of(". ");
    stem.erase(0, first == std::string::npos ? stem.size() : first);
    while (!stem.empty() && (stem.back() == '.' || stem.back() == ' ')) stem.pop_back();
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool isReservedWindowsName(std::string_view fileName) {
    // The name up to its first dot, less trailing spaces, is what Windows matches.
    std::string_view base = fileName.substr(0, fileName.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    std::string key(base);
    std::transform(key.begin(), key.end(), key.begin(), upper);
    return std::find(kReservedNames.begin(), kReservedNames.end(), key) != kReservedNames.end();
}

std::string proposedReportName(std::string_view model, std::string_view serial, std::string_view date) {
    std::string stem;
    for (std::string_view part : {model, serial, date}) {
        std::string text = cleaned(part);
        trim(text);
        if (text.empty()) continue;
        if (!stem.empty()) stem += ' ';
        stem += text;
    }
    cutTo(stem, kMaxReportNameBytes - kExtension.size());
    trim(stem);
    if (stem.empty()) stem = kUnnamed;
    if (isReservedWindowsName(stem)) {
        stem.insert(0, "_");
        cutTo(stem, kMaxReportNameBytes - kExtension.size());
        trim(stem);
    }
    return stem + std::string(kExtension);
}

}  // namespace frametick::app
