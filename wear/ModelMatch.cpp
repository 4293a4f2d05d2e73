#include "ModelMatch.h"

#include <array>
#include <string_view>
#include <vector>

namespace frametick::wear {
namespace {

// A make's first word that is not the maker's name as the table writes it. Ricoh
// owns Pentax: its bodies write "RICOH IMAGING COMPANY, LTD." as their make. OM
// System's write "OM Digital Solutions" in their photos and "OMSYSTEM" over USB.
struct MakerAlias {
    std::string_view word;
    std::string_view maker;
};
constexpr std::array kMakerAliases{MakerAlias{"RICOH", "Pentax"}, MakerAlias{"OM", "OM System"},
                                   MakerAlias{"OMSYSTEM", "OM System"}};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The first word, and what follows it.
std::pair<std::string_view, std::string_view> firstWord(std::string_view text) {
    text = trimmed(text);
    std::size_t end = 0;
    while (end < text.size() && !isSpace(text[end])) ++end;
    return {text.substr(0, end), text.substr(end)};
}

std::string squeezed(std::string_view text) {
    std::string key;
    key.reserve(text.size());
    for (char c : text)
        if (!isSpace(c)) key += upper(c);
    return key;
}

// The maker a model starts with, and the model without it.
std::pair<std::string_view, std::string_view> splitMaker(std::string_view model) {
    const auto [word, rest] = firstWord(model);
    const std::string_view maker = makerNamed(word);
    // A maker's name alone is no model.
    if (maker.empty() || trimmed(rest).empty()) return {{}, model};
    return {maker, rest};
}

struct Keyed {
    const RatedLife* row;
    std::string key;
};

const std::vector<Keyed>& keyedTable() {
    static const std::vector<Keyed> keyed = [] {
        std::vector<Keyed> rows;
        for (const auto& row : ratedLifeTable()) rows.push_back({&row, modelKey(row.model)});
        return rows;
    }();
    return keyed;
}

}  // namespace

std::string_view makerNamed(std::string_view makeOrWord) {
    std::string_view word = firstWord(makeOrWord).first;
    // "RICOH IMAGING COMPANY, LTD." and the like: the name, without its punctuation.
    while (!word.empty() && (word.back() == ',' || word.back() == '.')) word.remove_suffix(1);
    if (word.empty()) return {};
    for (const auto& alias : kMakerAliases)
        if (sameLetters(word, alias.word)) return alias.maker;
    for (const auto& row : ratedLifeTable())
        if (sameLetters(word, row.maker)) return row.maker;
    return {};
}

std::string modelKey(std::string_view model) { return squeezed(splitMaker(model).second); }

const RatedLife* findRatedLife(std::string_view make, std::string_view model) {
    std::string_view maker;
    if (!trimmed(make).empty()) {
        maker = makerNamed(make);
        if (maker.empty()) return nullptr;
    }
    const auto [namedMaker, rest] = splitMaker(model);
    if (!namedMaker.empty()) {
        if (!maker.empty() && namedMaker != maker) return nullptr;
        maker = namedMaker;
    }
    const std::string key = squeezed(rest);
    if (key.empty()) return nullptr;
    for (const auto& keyed : keyedTable())
        if (keyed.key == key && (maker.empty() || keyed.row->maker == maker)) return keyed.row;
    return nullptr;
}

}  // namespace frametick::wear
