// Several processes on one history, on Windows' file locks: two writers at once lose
// nothing, a writer ended by TerminateProcess mid-write loses at most the reading it
// was writing, and a history in a folder beyond the ANSI code page opens. The
// writers are this test program again, started with --write-readings (WriterMain.cpp).

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "../KilledWriter.h"
#include "../Readings.h"
#include "../TempFolder.h"
#include "WriterMain.h"
#include "history/HistoryStore.h"

namespace frametick::history {
namespace {

constexpr int kRounds = 10;
constexpr int kReadingsPerWriter = 40;
constexpr int kKills = 10;

std::wstring thisProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (got < path.size()) return path.substr(0, got);
        path.resize(path.size() * 2);
    }
}

// A writer process; its standard output goes to `output` (may be null).
class Writer {
public:
    Writer(const std::filesystem::path& history, const std::string& serial, int count, HANDLE output = nullptr) {
        std::wstring line = L"\"" + thisProgram() + L"\" " + std::wstring(test::kWriteReadings) + L" \"" +
                            history.wstring() + L"\" " + std::wstring(serial.begin(), serial.end()) + L" " +
                            std::to_wstring(count);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (output) {
            startup.dwFlags = STARTF_USESTDHANDLES;
            startup.hStdOutput = output;
            startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
            startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        }
        started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, output ? TRUE : FALSE, 0, nullptr, nullptr,
                                  &startup, &process_) != 0;
        if (started_) CloseHandle(process_.hThread);
    }
    ~Writer() {
        if (started_) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, INFINITE);
            CloseHandle(process_.hProcess);
        }
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool started() const { return started_; }
    DWORD exitCode() {
        WaitForSingleObject(process_.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process_.hProcess, &code);
        return code;
    }
    void kill() {
        TerminateProcess(process_.hProcess, 137);
        WaitForSingleObject(process_.hProcess, INFINITE);
    }

private:
    bool started_ = false;
    PROCESS_INFORMATION process_{};
};

TEST(HistoryWritersOnWindows, TwoAtOnceLoseNothing) {
    for (int round = 0; round < kRounds; ++round) {
        test::TempFolder folder;
        const auto path = folder / "history.sqlite";
        // Both start on a file that does not exist yet: the layout is made once.
        // What they print is not wanted here.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        const HANDLE nowhere = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                           OPEN_EXISTING, 0, nullptr);
        Writer a(path, "A", kReadingsPerWriter, nowhere);
        Writer b(path, "B", kReadingsPerWriter, nowhere);
        CloseHandle(nowhere);
        ASSERT_TRUE(a.started() && b.started());
        ASSERT_EQ(a.exitCode(), 0u) << "round " << round;
        ASSERT_EQ(b.exitCode(), 0u) << "round " << round;
        auto store = HistoryStore::open(path).store;
        ASSERT_TRUE(store);
        EXPECT_EQ(store->readingsOf("A").size(), static_cast<std::size_t>(kReadingsPerWriter)) << "round " << round;
        EXPECT_EQ(store->readingsOf("B").size(), static_cast<std::size_t>(kReadingsPerWriter)) << "round " << round;
    }
}

TEST(HistoryWritersOnWindows, ATerminatedWriterLosesAtMostTheReadingItWasWriting) {
    std::uint32_t killsMidStream = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        test::TempFolder folder;
        const auto path = folder / "history.sqlite";
        // The writer prints each count once its record() has returned: that one is kept.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16));
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        std::uint32_t confirmed = 0;
        {
            Writer writer(path, test::kKilledWriterSerial, 0, writeEnd);  // 0: until ended
            CloseHandle(writeEnd);
            ASSERT_TRUE(writer.started());
            std::this_thread::sleep_for(std::chrono::milliseconds(150 + 20 * kill));
            writer.kill();
            std::string printed;
            char buffer[4096];
            DWORD got = 0;
            while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) printed.append(buffer, got);
            CloseHandle(readEnd);
            // Whole lines only: a line cut by the kill was not confirmed.
            const auto lastEnd = printed.rfind('\n');
            if (lastEnd != std::string::npos) {
                const auto lineStart = printed.rfind('\n', lastEnd - 1);
                confirmed = static_cast<std::uint32_t>(
                    std::stoul(printed.substr(lineStart == std::string::npos ? 0 : lineStart + 1)));
            }
        }
        test::expectAtMostTheLastReadingLost(path, confirmed, kill);
        if (confirmed > 0) ++killsMidStream;
    }
    // Writers ended before their first reading would prove nothing.
    EXPECT_GT(killsMidStream, 0u);
    std::cout << killsMidStream << " of " << kKills << " writers were ended mid-stream\n";
}

TEST(HistoryOnWindows, AFolderBeyondTheCodePageHoldsTheHistory) {
    test::TempFolder folder;
    // "Åsa 写真": no single ANSI code page holds both.
    const auto path = folder.path() / std::filesystem::path(u8"\u00c5sa \u5199\u771f") / "history.sqlite";
    auto opened = HistoryStore::open(path);
    ASSERT_TRUE(opened.store) << (opened.messages.empty() ? "" : opened.messages.front());
    EXPECT_EQ(opened.store->record(test::reading("6023532", 46490)), "");
    EXPECT_TRUE(std::filesystem::is_regular_file(path));  // under its own name, not a '?' one
    EXPECT_EQ(HistoryStore::open(path).store->readings().size(), 1u);
}

}  // namespace
}  // namespace frametick::history
