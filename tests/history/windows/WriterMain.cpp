// The history tests' entry on Windows: GoogleTest, or a writer for the concurrency
// tests (WriterMain.h).

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../Readings.h"
#include "WriterMain.h"
#include "history/HistoryStore.h"

namespace {

int writeReadings(const wchar_t* file, const wchar_t* serial, const wchar_t* count) {
    auto opened = frametick::history::HistoryStore::open(std::filesystem::path(file));
    if (!opened.store) return 3;
    const std::wstring wideSerial(serial);
    const std::string narrowSerial(wideSerial.begin(), wideSerial.end());  // ASCII serials only
    const unsigned long last = std::wcstoul(count, nullptr, 10);
    for (std::uint32_t i = 1; last == 0 || i <= last; ++i) {
        if (!opened.store->record(frametick::test::reading(narrowSerial, i)).empty()) return 4;
        std::printf("%u\n", i);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int wideCount = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &wideCount);
    if (wide && wideCount == 5 && frametick::test::kWriteReadings == wide[1]) {
        const int status = writeReadings(wide[2], wide[3], wide[4]);
        LocalFree(wide);
        return status;
    }
    LocalFree(wide);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
