// What a portable device's answers amount to: the HRESULTs told apart, a data phase's
// size against the caller's bound, and how much one read asks for.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "camera/wpd/WpdResults.h"

namespace frametick::wpd {
namespace {

// Table-driven tests for the plain functions that turn what a portable device answers into a
// decision, with no device involved. A command first gets an outcome from two results, then its
// data phase is accepted or refused by size, then each read is given a length and its answer is
// judged. An empty optional stands for a value that was not reported, and the tables fix what that
// means at each stage. The cases sit on the edges of the ranges, so a changed comparison or a
// changed order of checks shows up as a failed row.
struct OutcomeCase {
    Hresult sent;
    std::optional<Hresult> common;
    CommandOutcome outcome;
};

class Outcomes : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(Outcomes, SendCommandsResultFirstThenTheOneInsideTheResults) {
    EXPECT_EQ(commandOutcome(GetParam().sent, GetParam().common), GetParam().outcome);
}

// Any success code in the first column lets the second decide, and an absent second result counts
// as success. The last row uses a failure code with no case of its own: it ends as kRefused, so an
// unfamiliar error does not make the device count as lost.
INSTANTIATE_TEST_SUITE_P(
    Table, Outcomes,
    ::testing::Values(OutcomeCase{kSucceeded, kSucceeded, CommandOutcome::kOk},
                      OutcomeCase{kSucceeded, std::nullopt, CommandOutcome::kOk},
                      OutcomeCase{kSucceededFalse, kSucceeded, CommandOutcome::kOk},
                      // S_OK from SendCommand and still failed.
                      OutcomeCase{kSucceeded, hr::kBusy, CommandOutcome::kBusy},
                      OutcomeCase{kSucceeded, hr::kGenFailure, CommandOutcome::kLost},
                      OutcomeCase{kSucceeded, hr::kNotSupported, CommandOutcome::kRefused},
                      OutcomeCase{kSucceeded, hr::kAccessDenied, CommandOutcome::kAccessDenied},
                      // SendCommand's own failure wins over whatever the results say.
                      OutcomeCase{hr::kDeviceNotConnected, kSucceeded, CommandOutcome::kLost},
                      OutcomeCase{hr::kBusy, hr::kNotSupported, CommandOutcome::kBusy},
                      OutcomeCase{hr::kDevNotExist, std::nullopt, CommandOutcome::kLost},
                      OutcomeCase{hr::kSemTimeout, std::nullopt, CommandOutcome::kLost},
                      OutcomeCase{hr::kDisconnected, std::nullopt, CommandOutcome::kLost},
                      OutcomeCase{hr::kInvalidHandle, std::nullopt, CommandOutcome::kLost},
                      OutcomeCase{hr::kNotReady, std::nullopt, CommandOutcome::kLost},
                      OutcomeCase{hr::kFail, std::nullopt, CommandOutcome::kRefused},
                      OutcomeCase{hr::kClassNotRegistered, std::nullopt, CommandOutcome::kRefused},
                      OutcomeCase{hresult(0x8BADF00D), std::nullopt, CommandOutcome::kRefused}));

// The number is eight upper-case hex digits. A code without known words gives the number alone,
// with no comma after it.
TEST(WpdResults, DescribedByNumberAlwaysAndByWordsWhereKnown) {
    EXPECT_EQ(describe(hr::kBusy), "0x800700AA, the device is busy");
    EXPECT_EQ(describe(hr::kClassNotRegistered), "0x80040154, class not registered");
    EXPECT_EQ(describe(hresult(0x8BADF00D)), "0x8BADF00D");
    // The result reported is the first one that failed, in the order commandOutcome uses: the
    // inner kBusy is picked after a successful send, but gives way when the send itself failed
    // with kGenFailure.
    EXPECT_EQ(failingResult(kSucceeded, hr::kBusy), hr::kBusy);
    EXPECT_EQ(failingResult(hr::kGenFailure, hr::kBusy), hr::kGenFailure);
}

struct SizeCase {
    std::optional<std::uint64_t> total;
    std::size_t bound;
    SizeVerdict verdict;
};

class Sizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(Sizes, TakenOnlyWhenKnownAndWithinTheBound) {
    EXPECT_EQ(sizeVerdict(GetParam().total, GetParam().bound), GetParam().verdict);
}

// The bound is inclusive: 100 bytes against a bound of 100 are taken, 101 are not. An absent total
// is taken, while kUnknownDataSize is refused even under the largest bound, so it must be tested
// for by itself and not just compared. One less than it is an ordinary size again.
INSTANTIATE_TEST_SUITE_P(
    Table, Sizes,
    ::testing::Values(SizeCase{std::nullopt, 100, SizeVerdict::kTake}, SizeCase{0, 0, SizeVerdict::kTake},
                      SizeCase{100, 100, SizeVerdict::kTake}, SizeCase{101, 100, SizeVerdict::kTooMuch},
                      // The unknown length is refused whatever the bound.
                      SizeCase{kUnknownDataSize, std::numeric_limits<std::size_t>::max(), SizeVerdict::kTooMuch},
                      SizeCase{kUnknownDataSize - 1, kUnknownDataSize - 1, SizeVerdict::kTake},
                      SizeCase{std::numeric_limits<std::uint64_t>::max(), 1u << 20, SizeVerdict::kTooMuch}));

TEST(WpdResults, AChunkIsTheOptimalSizeWithinItsBoundsNeverPastWhatIsLeft) {
    struct Case {
        std::uint64_t remaining;
        std::optional<std::uint32_t> optimal;
        std::uint32_t chunk;
    };
    // With 1u << 30 bytes left the remainder does not interfere, so those rows show the limits
    // alone: absent or 0 gives the default, 1 is raised to kMinChunk and 0xFFFFFFFF lowered to
    // kMaxChunk. With 100 left, an optimal 65536 becomes 100. The low 32 bits of 0x1'0000'0000 are
    // zero, so narrowing the remainder before comparing would ask for 0 bytes.
    for (const Case& c : {Case{1u << 30, std::nullopt, kDefaultChunk}, Case{1u << 30, 0u, kDefaultChunk},
                          Case{1u << 30, 1u, kMinChunk}, Case{1u << 30, 65536u, 65536u},
                          Case{1u << 30, 0xFFFFFFFFu, kMaxChunk}, Case{100, 65536u, 100},
                          Case{0x1'0000'0000ULL, std::nullopt, kDefaultChunk}, Case{1, std::nullopt, 1}})
        EXPECT_EQ(chunkSize(c.remaining, c.optimal), c.chunk) << c.remaining;
}

TEST(WpdResults, AReadIsTakenOnlyAsFarAsItsCountAndItsData) {
    struct Case {
        std::uint32_t asked;
        std::optional<std::uint32_t> read;
        std::size_t data;
        bool tooLong;
        ChunkVerdict verdict;
    };
    // The reported count may be below the data held (50 of 100) but not above it (100 of 99), nor
    // above what was asked (101 of 100). A count of 0 ends the transfer, a missing one breaks it.
    // The last row has no data for its count of 100, yet expects kTooMuch: tooLong has to be
    // looked at before count and data are compared.
    for (const Case& c : {Case{100, 100u, 100, false, ChunkVerdict::kTake}, Case{100, 50u, 100, false, ChunkVerdict::kTake},
                          Case{100, 0u, 0, false, ChunkVerdict::kEnd}, Case{100, 101u, 101, false, ChunkVerdict::kTooMuch},
                          Case{100, 100u, 99, false, ChunkVerdict::kBroken},
                          Case{100, std::nullopt, 100, false, ChunkVerdict::kBroken},
                          Case{100, 100u, 0, true, ChunkVerdict::kTooMuch}})
        EXPECT_EQ(chunkVerdict(c.asked, c.read, c.data, c.tooLong), c.verdict) << c.asked << " " << c.data;
}

}  // namespace
}  // namespace frametick::wpd
