#include "BodyKey.h"

namespace frametick::history {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string squeezedUpper(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!isSpace(c)) out += upper(c);
    return out;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view firstWord(std::string_view text) {
    text = trimmed(text);
    std::size_t end = 0;
    while (end < text.size() && !isSpace(text[end])) ++end;
    return text.substr(0, end);
}

// "RICOH IMAGING COMPANY, LTD." -> "RICOH"
std::string makeWord(std::string_view make) {
    std::string_view word = firstWord(make);
    while (!word.empty() && (word.back() == ',' || word.back() == '.')) word.remove_suffix(1);
    return squeezedUpper(word);
}

}  // namespace

std::string serialKey(std::string_view serial) {
    std::string out = squeezedUpper(serial);
    constexpr std::string_view kNikonPrefix = "NO=";
    if (out.starts_with(kNikonPrefix) && out.size() > kNikonPrefix.size()) out.erase(0, kNikonPrefix.size());
    const auto first = out.find_first_not_of('0');
    return first == std::string::npos ? std::string() : out.substr(first);
}

std::string bodyKey(std::string_view make, std::string_view model, std::string_view serial) {
    model = trimmed(model);
    const std::string_view word = firstWord(model);
    const std::string maker = makeWord(make);
    if (!maker.empty() && squeezedUpper(word) == maker && word.size() < model.size()) model.remove_prefix(word.size());
    // A tab cannot be in either part once white space is gone: it keeps them apart.
    return squeezedUpper(model) + '\t' + serialKey(serial);
}

std::pair<std::string, std::string> modelKeysOfName(std::string_view name) {
    const auto key = [](const std::string& body) { return body.substr(0, body.find('\t')); };
    return {key(bodyKey({}, name, {})), key(bodyKey(firstWord(name), name, {}))};
}

}  // namespace frametick::history
