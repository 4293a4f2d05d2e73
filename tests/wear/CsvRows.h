#pragma once
// The rows of a CSV file as maps from the header's column names to the fields, read
// here on their own so that the compiled table is checked against the file.

#include <map>
#include <string>
#include <vector>

namespace frametick::test {

using CsvRow = std::map<std::string, std::string>;

// Throws std::runtime_error for a file it cannot open or a row it cannot read.
std::vector<CsvRow> readCsvRows(const std::string& path);

std::vector<CsvRow> ratedLifeRows();

}  // namespace frametick::test
