// Carrying readings out of a damaged history, over any bytes as the damaged file:
// it never reads past a page or a payload, always ends, carries no more readings
// than the file has cells for, and leaves the new history whole.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "history/sqlite/Salvage.h"
#include "history/sqlite/Schema.h"

namespace {

using namespace frametick::history;

// One file per fuzzing process, written over for each input.
const std::filesystem::path& scratch() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("frametick-salvage-fuzz-" + std::to_string(::getpid()) + ".sqlite");
    return path;
}

std::int64_t count(sql::Database& db, const char* sql) {
    auto statement = db.prepare(sql);
    return statement.step() ? statement.integer(0) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::ofstream(scratch(), std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                     static_cast<std::streamsize>(size));
    sql::Database target(":memory:");
    migrate(target);
    const auto carried = salvageReadings(scratch(), target);
    const std::int64_t rows = count(target, "SELECT count(*) FROM reading");
    FRAMETICK_FUZZ_CHECK(carried ? static_cast<std::int64_t>(*carried) == rows : rows == 0);
    // A cell takes at least four bytes of its page (two of pointer, a size, a rowid).
    FRAMETICK_FUZZ_CHECK(rows <= static_cast<std::int64_t>(size / 4));
    auto check = target.prepare("PRAGMA integrity_check");
    FRAMETICK_FUZZ_CHECK(check.step() && check.text(0) == "ok");
    return 0;
}
