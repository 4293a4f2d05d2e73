// What lies at the history's path on Windows: a folder or a device name (NUL, CON,
// COM1 stand for devices in every folder) is refused at once by writers and readers
// alike, and left as it is.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "../TempFolder.h"
#include "history/HistoryStore.h"

namespace frametick::history {
namespace {

using test::TempFolder;

struct NotAFile {
    const char* name;
    const char* file;  // the history's file name in a fresh folder
    bool makeFolder;
};

const NotAFile kNotFiles[] = {
    {"folder", "history.sqlite", true},
    {"null-device", "NUL", false},
};

void PrintTo(const NotAFile& c, std::ostream* os) { *os << c.name; }

class HistoryPlaceOnWindows : public ::testing::TestWithParam<NotAFile> {};

TEST_P(HistoryPlaceOnWindows, WhatIsNoRegularFileIsRefusedAtOnce) {
    TempFolder folder;
    const auto path = folder / GetParam().file;
    if (GetParam().makeFolder) std::filesystem::create_directory(path);
    for (auto* open : {&HistoryStore::open, &HistoryStore::openForReading}) {
        const auto opened = open(path);
        EXPECT_FALSE(opened.store);
        ASSERT_EQ(opened.messages.size(), 1u);
        EXPECT_NE(opened.messages[0].find(", not a regular file"), std::string::npos) << opened.messages[0];
    }
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, GetParam().makeFolder ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, HistoryPlaceOnWindows, ::testing::ValuesIn(kNotFiles), [](const auto& param) {
    std::string name = param.param.name;
    for (auto& c : name) if (c == '-') c = '_';
    return name;
});

}  // namespace
}  // namespace frametick::history
