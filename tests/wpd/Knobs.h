#pragma once
// The double's settings, read from the environment each time a manager or a device
// is made (the list of environment variables is in PortableDeviceDouble.cpp).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace frametick::wpd::testdouble {

// "all", or one PTP operation code in hexadecimal ("0x1015" or "1015").
struct OperationMatch {
    bool any = false;
    std::optional<std::uint16_t> code;
    bool matches(std::uint16_t operation) const { return any || (code && *code == operation); }
    explicit operator bool() const { return any || code.has_value(); }
};

// A call other than a command that never answers, and that Cancel does not reach.
enum class StallPoint : std::uint8_t {
    kNone,
    kList,        // the manager's GetDevices
    kProperties,  // the device's own properties (IPortableDeviceProperties::GetValues)
    kOpen,        // IPortableDevice::Open for reading and writing, as a reading opens it
};

struct Responder {
    std::string host;
    std::uint16_t port = 0;
};

struct Knobs {
    std::vector<Responder> responders;  // FRAMETICK_WPD_PTPIP
    bool phone = false;                 // FRAMETICK_WPD_PHONE
    OperationMatch unknownSize;         // FRAMETICK_WPD_UNKNOWN_SIZE
    OperationMatch failInResults;       // FRAMETICK_WPD_FAIL_IN_RESULTS
    OperationMatch stall;               // FRAMETICK_WPD_STALL: an operation's command
    StallPoint stallAt = StallPoint::kNone;  // FRAMETICK_WPD_STALL: list, properties or open
    std::uint32_t busyCommands = 0;     // FRAMETICK_WPD_BUSY: that many, or every one
    bool alwaysBusy = false;
    bool denyFirstOpen = false;                // FRAMETICK_WPD_DENY_FIRST_OPEN
    std::optional<std::uint32_t> dropAfter;    // FRAMETICK_WPD_DROP_AFTER
    std::wstring log;                          // FRAMETICK_WPD_LOG
    // A setting that cannot be read; the double says so and fails what needs it.
    std::vector<std::string> errors;
};

Knobs readKnobs();

// "HOST:PORT" with a port of 1-65535.
std::optional<Responder> parseResponder(const std::string& text);
std::optional<OperationMatch> parseOperationMatch(const std::string& text);
// "list", "properties" or "open"; nullopt for any other text.
std::optional<StallPoint> parseStallPoint(const std::string& text);

// Appends a line to FRAMETICK_WPD_LOG, when it names a file.
void logLine(const std::wstring& logFile, const std::string& line);
// Says something on standard error, where the tests keep the program's output.
void warn(const std::string& line);

}  // namespace frametick::wpd::testdouble
