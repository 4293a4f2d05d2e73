#include "Knobs.h"

#include <windows.h>

#include <charconv>
#include <cstdio>
#include <string_view>

#include "ComSupport.h"

namespace frametick::wpd::testdouble {
namespace {

std::optional<std::wstring> variable(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD got = GetEnvironmentVariableW(name, value.data(), size);
    if (got == 0 || got >= size) return std::nullopt;
    value.resize(got);
    return value;
}

template <typename T>
bool parse(std::string_view text, T& value, int base = 10) {
    if (text.empty()) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc{} && end == text.data() + text.size();
}

bool flag(const wchar_t* name) {
    const auto value = variable(name);
    return value && !value->empty() && *value != L"0";
}

}  // namespace

std::optional<Responder> parseResponder(const std::string& text) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    Responder responder{text.substr(0, colon), 0};
    if (!parse(std::string_view(text).substr(colon + 1), responder.port) || responder.port == 0) return std::nullopt;
    return responder;
}

std::optional<OperationMatch> parseOperationMatch(const std::string& text) {
    OperationMatch match;
    if (text == "all") {
        match.any = true;
        return match;
    }
    std::string_view digits = text;
    if (digits.starts_with("0x") || digits.starts_with("0X")) digits.remove_prefix(2);
    std::uint16_t code = 0;
    if (!parse(digits, code, 16)) return std::nullopt;
    match.code = code;
    return match;
}

std::optional<StallPoint> parseStallPoint(const std::string& text) {
    static constexpr struct {
        const char* name;
        StallPoint point;
    } kPoints[] = {{"list", StallPoint::kList}, {"properties", StallPoint::kProperties}, {"open", StallPoint::kOpen}};
    for (const auto& point : kPoints)
        if (text == point.name) return point.point;
    return std::nullopt;
}

Knobs readKnobs() {
    Knobs knobs;
    if (const auto list = variable(L"FRAMETICK_WPD_PTPIP")) {
        std::string text = narrow(*list);
        std::size_t start = 0;
        while (start <= text.size()) {
            const auto comma = text.find(',', start);
            const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (!item.empty()) {
                if (const auto responder = parseResponder(item)) knobs.responders.push_back(*responder);
                else knobs.errors.push_back("FRAMETICK_WPD_PTPIP: '" + item + "' is not HOST:PORT");
            }
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    knobs.phone = flag(L"FRAMETICK_WPD_PHONE");
    const auto operations = [&](const wchar_t* name, OperationMatch& into) {
        if (const auto value = variable(name)) {
            if (const auto match = parseOperationMatch(narrow(*value))) into = *match;
            else knobs.errors.push_back(narrow(name) + ": '" + narrow(*value) + "' is neither 'all' nor an operation code");
        }
    };
    operations(L"FRAMETICK_WPD_UNKNOWN_SIZE", knobs.unknownSize);
    operations(L"FRAMETICK_WPD_FAIL_IN_RESULTS", knobs.failInResults);
    if (const auto stall = variable(L"FRAMETICK_WPD_STALL")) {
        if (const auto point = parseStallPoint(narrow(*stall))) knobs.stallAt = *point;
        else operations(L"FRAMETICK_WPD_STALL", knobs.stall);
    }
    if (const auto busy = variable(L"FRAMETICK_WPD_BUSY")) {
        if (*busy == L"always") knobs.alwaysBusy = true;
        else if (!parse(narrow(*busy), knobs.busyCommands))
            knobs.errors.push_back("FRAMETICK_WPD_BUSY: '" + narrow(*busy) + "' is neither a number nor 'always'");
    }
    knobs.denyFirstOpen = flag(L"FRAMETICK_WPD_DENY_FIRST_OPEN");
    if (const auto drop = variable(L"FRAMETICK_WPD_DROP_AFTER")) {
        std::uint32_t n = 0;
        if (parse(narrow(*drop), n)) knobs.dropAfter = n;
        else knobs.errors.push_back("FRAMETICK_WPD_DROP_AFTER: '" + narrow(*drop) + "' is not a number");
    }
    if (const auto log = variable(L"FRAMETICK_WPD_LOG")) knobs.log = *log;
    for (const auto& error : knobs.errors) warn(error);
    return knobs;
}

void logLine(const std::wstring& logFile, const std::string& line) {
    if (logFile.empty()) return;
    // Opened for each line, appended to: several processes and devices may write.
    HANDLE file = CreateFileW(logFile.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

void warn(const std::string& line) {
    std::fprintf(stderr, "PortableDeviceDouble: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace frametick::wpd::testdouble
