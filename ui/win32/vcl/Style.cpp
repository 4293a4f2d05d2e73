/*
 * Finds a named style among the program's resources, parses its text and makes it the active one.
 * trySetStyle looks the name up, passes the resource bytes to parseStyle, and stores the result
 * only when the whole text has proved valid. Parsing is strict: an unknown entry or a malformed or
 * absent colour throws StyleError and leaves the previous style in use. A resource that does not
 * exist is an ordinary false instead.
 */
#include "Style.h"

#include <algorithm>
#include <cctype>

#include "MessageDialog.h"
#include "ui/AppTexts.h"

namespace frametick::vcl {
namespace {

constexpr std::string_view kStyleResourceType = "VCLSTYLE";
constexpr std::string_view kMagic = "FrametickStyle 1";

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Takes exactly six hex digits, red first. "1E1B16" becomes 0x1E1B16 and then RGB(30, 27, 22),
// which COLORREF stores the other way round as 0x00161B1E.
std::optional<COLORREF> parseColour(std::string_view hex) {
    if (hex.size() != 6) return std::nullopt;
    unsigned value = 0;
    for (char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                       ? c - '0'
                                                       : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Returns nullopt when no such resource exists and throws when it exists but cannot be loaded. The
// view points straight into the module's resource data, so nothing is copied or freed.
std::optional<std::string_view> findStyleResource(std::string_view name) {
    const std::string resourceName = upper(name);
    const std::string type(kStyleResourceType);
    HRSRC found = FindResourceA(nullptr, resourceName.c_str(), type.c_str());
    if (!found) return std::nullopt;
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) throw StyleError("Style '" + std::string(name) + "' could not be loaded");
    return std::string_view(static_cast<const char*>(data), SizeofResource(nullptr, found));
}

}  // namespace

Style parseStyle(std::string_view data) {
    Style style;
    std::array<bool, kStyleColourNames.size()> seen{};
    bool first = true;
    while (!data.empty()) {
        const auto end = data.find('\n');
        const std::string_view line = trim(data.substr(0, end));
        // With no newline left, `end` is npos: substr took the rest as the last line, and clearing
        // `data` ends the loop.
        data = end == std::string_view::npos ? std::string_view{} : data.substr(end + 1);
        if (first) {
            // This test comes before blank lines and comments are skipped, so neither may precede
            // the header. Trimming lets the line end in a carriage return.
            if (line != kMagic) throw StyleError("Invalid style: it does not start with \"" + std::string(kMagic) + "\"");
            first = false;
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) throw StyleError("Invalid style line \"" + std::string(line) + "\"");
        const std::string_view key = trim(line.substr(0, equals));
        const std::string_view value = trim(line.substr(equals + 1));
        if (key == "Name") {
            style.name = value;
            continue;
        }
        const auto slot = std::find(kStyleColourNames.begin(), kStyleColourNames.end(), key);
        if (slot == kStyleColourNames.end()) throw StyleError("Invalid style: unknown entry \"" + std::string(key) + "\"");
        const auto colour = parseColour(value);
        if (!colour) throw StyleError("Invalid style colour \"" + std::string(value) + "\" for " + std::string(key));
        const auto index = static_cast<std::size_t>(slot - kStyleColourNames.begin());
        style.colours[index] = *colour;
        // A repeated entry overwrites the earlier colour. `seen` is needed because a colour left
        // at zero could not be told from black, which is valid.
        seen[index] = true;
    }
    if (first) throw StyleError("Invalid style: it is empty");
    for (std::size_t i = 0; i < seen.size(); ++i)
        if (!seen[i]) throw StyleError("Invalid style: no colour for " + std::string(kStyleColourNames[i]));
    if (style.name.empty()) throw StyleError("Invalid style: it has no name");
    return style;
}

bool StyleManager::trySetStyle(std::string_view name, bool showErrorDialog) {
    const auto data = findStyleResource(name);
    if (!data) {
        if (showErrorDialog) {
            std::string message(ui::kStyleNotFoundFormat);
            // The format must contain %s, since replace throws std::out_of_range when find returns
            // npos.
            message.replace(message.find("%s"), 2, name);
            messageDialog(message, DialogType::Error, {DialogButton::Close});
        }
        return false;
    }
    active_ = parseStyle(*data);
    return true;
}

}  // namespace frametick::vcl
