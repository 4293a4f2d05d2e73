#include "BodyMatch.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "wear/ModelMatch.h"

namespace frametick::cardcount {
namespace {

// Whose photos record a serial that the body also tells over USB. Sony's maker notes
// keep an internal serial of another form than its USB serial: never compared, so
// that no photo of the body itself is taken for another's.
struct SerialRule {
    std::string_view maker;  // as wear::makerNamed names it
    bool comparable;
};
constexpr std::array<SerialRule, 1> kSerialRules{{{"Sony", false}}};

bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view makerOf(const BodyTexts& body) {
    if (auto maker = wear::makerNamed(body.make); !maker.empty()) return maker;
    const auto space = body.model.find(' ');
    return wear::makerNamed(std::string_view(body.model).substr(0, space));
}

}  // namespace

std::string comparableSerial(std::string_view serial) {
    std::string out;
    for (char c : serial)
        if (!std::isspace(static_cast<unsigned char>(c))) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Older Nikon bodies write "No= 20025585" in their photos; over USB the number alone.
    constexpr std::string_view kNikonPrefix = "NO=";
    if (out.starts_with(kNikonPrefix) && out.size() > kNikonPrefix.size()) out.erase(0, kNikonPrefix.size());
    const auto first = out.find_first_not_of('0');
    return first == std::string::npos ? std::string() : out.substr(first);
}

Match matchBody(const BodyTexts& camera, const BodyTexts& photo) {
    if (wear::modelKey(camera.model) != wear::modelKey(photo.model)) return Match::OtherModel;
    const std::string_view maker = makerOf(camera);
    for (const auto& rule : kSerialRules)
        if (rule.maker == maker && !rule.comparable) return Match::SerialUnknown;
    const std::string a = comparableSerial(camera.serial);
    const std::string b = comparableSerial(photo.serial);
    if (a.empty() || b.empty()) return Match::SerialUnknown;
    // A number against a text of another form (Canon's USB device serial against its
    // body serial) says nothing either way.
    if (allDigits(a) != allDigits(b)) return Match::SerialUnknown;
    return a == b ? Match::Same : Match::OtherSerial;
}

}  // namespace frametick::cardcount
