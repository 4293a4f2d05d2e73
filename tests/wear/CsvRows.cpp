#include "CsvRows.h"

#include <fstream>
#include <stdexcept>

namespace frametick::test {
namespace {

std::vector<std::string> splitLine(const std::string& line, int number) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    if (quoted) throw std::runtime_error("line " + std::to_string(number) + ": a quote is not closed");
    return fields;
}

}  // namespace

std::vector<CsvRow> readCsvRows(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be opened");
    std::vector<std::string> header;
    std::vector<CsvRow> rows;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        auto fields = splitLine(line, number);
        if (header.empty()) {
            header = std::move(fields);
            continue;
        }
        if (fields.size() != header.size())
            throw std::runtime_error(path + ":" + std::to_string(number) + ": not as many fields as the header");
        CsvRow row;
        for (std::size_t i = 0; i < header.size(); ++i) row[header[i]] = fields[i];
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<CsvRow> ratedLifeRows() { return readCsvRows(FRAMETICK_RATED_LIFE_CSV); }

}  // namespace frametick::test
