#pragma once
// What a portable device's answers mean for a reading: the HRESULTs WPD gives, and
// the rules that turn a command's answer into a transport outcome. Portable (no COM
// types), so that the rules are table-tested on every build tree.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace frametick::wpd {

// An HRESULT: negative is a failure.
using Hresult = std::int32_t;

constexpr Hresult hresult(std::uint32_t bits) { return static_cast<Hresult>(bits); }
constexpr bool failed(Hresult result) { return result < 0; }

inline constexpr Hresult kSucceeded = 0;  // S_OK
inline constexpr Hresult kSucceededFalse = 1;  // S_FALSE: success, nothing done
namespace hr {
inline constexpr Hresult kAccessDenied = hresult(0x80070005);        // E_ACCESSDENIED
inline constexpr Hresult kInvalidHandle = hresult(0x80070006);       // ERROR_INVALID_HANDLE
inline constexpr Hresult kOutOfMemory = hresult(0x8007000E);         // E_OUTOFMEMORY
inline constexpr Hresult kNotReady = hresult(0x80070015);            // ERROR_NOT_READY
inline constexpr Hresult kGenFailure = hresult(0x8007001F);          // ERROR_GEN_FAILURE
inline constexpr Hresult kDevNotExist = hresult(0x80070037);         // ERROR_DEV_NOT_EXIST
inline constexpr Hresult kSemTimeout = hresult(0x80070079);          // ERROR_SEM_TIMEOUT
inline constexpr Hresult kBusy = hresult(0x800700AA);                // ERROR_BUSY
inline constexpr Hresult kDeviceNotConnected = hresult(0x8007048F);  // ERROR_DEVICE_NOT_CONNECTED
inline constexpr Hresult kCancelled = hresult(0x800704C7);           // ERROR_CANCELLED
inline constexpr Hresult kNotFound = hresult(0x80070490);            // ERROR_NOT_FOUND
inline constexpr Hresult kNotSupported = hresult(0x80070032);        // ERROR_NOT_SUPPORTED
inline constexpr Hresult kNotImplemented = hresult(0x80004001);      // E_NOTIMPL
inline constexpr Hresult kNoInterface = hresult(0x80004002);         // E_NOINTERFACE
inline constexpr Hresult kFail = hresult(0x80004005);                // E_FAIL
inline constexpr Hresult kInvalidArg = hresult(0x80070057);          // E_INVALIDARG
inline constexpr Hresult kClassNotRegistered = hresult(0x80040154);  // REGDB_E_CLASSNOTREG
inline constexpr Hresult kChangedMode = hresult(0x80010106);         // RPC_E_CHANGED_MODE
inline constexpr Hresult kDisconnected = hresult(0x80010108);        // RPC_E_DISCONNECTED
}  // namespace hr

// What one command's answer amounts to.
enum class CommandOutcome : std::uint8_t {
    kOk,
    kBusy,          // worth asking again after a moment
    kLost,          // the device is gone: nothing more will reach it
    kAccessDenied,  // another program holds it, or the user may not use it
    kRefused,       // the driver would not carry this command
};

// SendCommand's own result first; when it succeeded, the one inside the results
// (a driver can return S_OK from SendCommand and still have failed the command).
// Results without one are taken at SendCommand's word.
CommandOutcome commandOutcome(Hresult sent, std::optional<Hresult> common);
CommandOutcome outcomeOf(Hresult failure);

// The failing one of the two, for a message: the results' when SendCommand succeeded.
Hresult failingResult(Hresult sent, std::optional<Hresult> common);

// "0x800700AA, the device is busy": the number always, words where we know them.
// No parentheses: the reader puts what a carrier says in its own.
std::string describe(Hresult result);

// MTP's total size for a data phase whose length is unknown (an object past 4 GiB).
inline constexpr std::uint64_t kUnknownDataSize = 0xFFFFFFFF;

// A data phase the driver announces: taken when its size is known and within the
// caller's bound. An absent size is a phase skipped (a refused operation), size 0.
enum class SizeVerdict : std::uint8_t { kTake, kTooMuch };
SizeVerdict sizeVerdict(std::optional<std::uint64_t> total, std::size_t maxData);

// How much one READ_DATA asks for: the driver's optimal buffer size within
// [kMinChunk, kMaxChunk] (kDefaultChunk when it names none), never past what is left.
inline constexpr std::uint32_t kMinChunk = 4096;
inline constexpr std::uint32_t kMaxChunk = 1024 * 1024;
inline constexpr std::uint32_t kDefaultChunk = 256 * 1024;
std::uint32_t chunkSize(std::uint64_t remaining, std::optional<std::uint32_t> optimal);

// What one READ_DATA's results amount to, against what it asked for.
enum class ChunkVerdict : std::uint8_t {
    kTake,     // bytesRead bytes of data taken
    kEnd,      // nothing more: the phase was shorter than announced
    kTooMuch,  // more than asked for
    kBroken,   // no count, or a count the data does not hold
};
ChunkVerdict chunkVerdict(std::uint32_t asked, std::optional<std::uint32_t> bytesRead, std::size_t dataSize,
                          bool dataTooLong);

}  // namespace frametick::wpd
