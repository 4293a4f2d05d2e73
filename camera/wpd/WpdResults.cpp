#include "WpdResults.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace frametick::wpd {
namespace {

struct Known {
    Hresult result;
    CommandOutcome outcome;
    std::string_view words;
};

// The failures a reading tells apart; any other is a refusal of the command.
constexpr std::array<Known, 15> kKnown{{
    {hr::kBusy, CommandOutcome::kBusy, "the device is busy"},
    {hr::kAccessDenied, CommandOutcome::kAccessDenied, "access denied"},
    {hr::kDeviceNotConnected, CommandOutcome::kLost, "the device is not connected"},
    {hr::kDevNotExist, CommandOutcome::kLost, "the device is gone"},
    {hr::kGenFailure, CommandOutcome::kLost, "the device stopped working"},
    {hr::kNotReady, CommandOutcome::kLost, "the device is not ready"},
    {hr::kSemTimeout, CommandOutcome::kLost, "the device stopped answering"},
    {hr::kCancelled, CommandOutcome::kLost, "the command was cancelled"},
    {hr::kInvalidHandle, CommandOutcome::kLost, "the device was closed"},
    {hr::kDisconnected, CommandOutcome::kLost, "the device's driver went away"},
    {hr::kNotFound, CommandOutcome::kRefused, "not found"},
    {hr::kNotSupported, CommandOutcome::kRefused, "not supported"},
    {hr::kNotImplemented, CommandOutcome::kRefused, "not implemented"},
    {hr::kInvalidArg, CommandOutcome::kRefused, "an invalid parameter"},
    {hr::kOutOfMemory, CommandOutcome::kRefused, "out of memory"},
}};

const Known* find(Hresult result) {
    const auto at = std::find_if(kKnown.begin(), kKnown.end(), [result](const Known& k) { return k.result == result; });
    return at == kKnown.end() ? nullptr : &*at;
}

}  // namespace

CommandOutcome outcomeOf(Hresult failure) {
    if (!failed(failure)) return CommandOutcome::kOk;
    const Known* known = find(failure);
    return known ? known->outcome : CommandOutcome::kRefused;
}

CommandOutcome commandOutcome(Hresult sent, std::optional<Hresult> common) {
    return outcomeOf(failingResult(sent, common));
}

Hresult failingResult(Hresult sent, std::optional<Hresult> common) {
    if (failed(sent) || !common) return sent;
    return *common;
}

std::string describe(Hresult result) {
    std::array<char, 16> number{};
    std::snprintf(number.data(), number.size(), "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(result)));
    const Known* known = find(result);
    if (result == hr::kClassNotRegistered) return std::string(number.data()) + ", class not registered";
    return known ? std::string(number.data()) + ", " + std::string(known->words) : std::string(number.data());
}

SizeVerdict sizeVerdict(std::optional<std::uint64_t> total, std::size_t maxData) {
    if (!total) return SizeVerdict::kTake;
    if (*total == kUnknownDataSize || *total > maxData) return SizeVerdict::kTooMuch;
    return SizeVerdict::kTake;
}

std::uint32_t chunkSize(std::uint64_t remaining, std::optional<std::uint32_t> optimal) {
    const std::uint32_t wanted = optimal && *optimal != 0 ? std::clamp(*optimal, kMinChunk, kMaxChunk) : kDefaultChunk;
    return remaining < wanted ? static_cast<std::uint32_t>(remaining) : wanted;
}

ChunkVerdict chunkVerdict(std::uint32_t asked, std::optional<std::uint32_t> bytesRead, std::size_t dataSize,
                          bool dataTooLong) {
    if (dataTooLong) return ChunkVerdict::kTooMuch;
    if (!bytesRead) return ChunkVerdict::kBroken;
    if (*bytesRead > asked) return ChunkVerdict::kTooMuch;
    if (*bytesRead > dataSize) return ChunkVerdict::kBroken;
    if (*bytesRead == 0) return ChunkVerdict::kEnd;
    return ChunkVerdict::kTake;
}

}  // namespace frametick::wpd
