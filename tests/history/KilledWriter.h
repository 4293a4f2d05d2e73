#pragma once
// What a history must hold after its writer was killed mid-write: a sound file, not
// taken for damaged, with every reading the writer confirmed and at most the one it
// was writing besides. The writers record readings 1, 2, 3… of body "K".

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>

#include "RawFile.h"
#include "history/HistoryStore.h"

namespace frametick::test {

inline constexpr const char* kKilledWriterSerial = "K";

inline void expectAtMostTheLastReadingLost(const std::filesystem::path& path, std::uint32_t confirmed, int kill) {
    EXPECT_EQ(RawFile(path).text("PRAGMA integrity_check"), "ok") << "kill " << kill;
    auto opened = history::HistoryStore::open(path);
    ASSERT_TRUE(opened.store) << "kill " << kill;
    EXPECT_TRUE(opened.messages.empty()) << opened.messages.front();  // not taken for damaged
    const auto rows = opened.store->readingsOf(kKilledWriterSerial);
    std::set<std::uint64_t> counts;
    for (const auto& r : rows) counts.insert(r.shutterCount);
    for (std::uint32_t i = 1; i <= confirmed; ++i) ASSERT_TRUE(counts.contains(i)) << "kill " << kill << ": lost " << i;
    EXPECT_LE(rows.size(), confirmed + 1u) << "kill " << kill;
}

}  // namespace frametick::test
