#include "MtpTransport.h"

#include <algorithm>
#include <thread>

namespace frametick::wpd {
namespace {

using ptp::TransportFailure;

// The driver owns the PTP session: these two would break it for every program.
constexpr std::uint16_t kOpenSession = 0x1002;
constexpr std::uint16_t kCloseSession = 0x1003;

TransportFailure failureOf(CommandOutcome outcome) {
    switch (outcome) {
    case CommandOutcome::kLost: return TransportFailure::kLost;
    case CommandOutcome::kBusy: return TransportFailure::kBusy;
    default: return TransportFailure::kRefused;
    }
}

std::string commandName(std::uint32_t command) {
    switch (command) {
    case mtp_command_id::kExecuteWithoutDataPhase:
    case mtp_command_id::kExecuteWithDataToRead: return "the operation";
    case mtp_command_id::kReadData: return "reading its data";
    case mtp_command_id::kEndDataTransfer: return "ending its data phase";
    default: return "a command";
    }
}

}  // namespace

MtpTransport::MtpTransport(std::unique_ptr<MtpCommandSender> sender, MtpClock clock)
    : sender_(std::move(sender)), clock_(std::move(clock)) {}

void MtpTransport::fail(TransportFailure why, std::string words) {
    // The first failure of an operation is the one that tells why.
    if (failure_ != TransportFailure::kNone) return;
    failure_ = why;
    error_ = std::move(words);
    if (why == TransportFailure::kLost) lost_ = true;
}

bool MtpTransport::pastDeadline() const { return deadline_ && clock_.now() >= *deadline_; }

void MtpTransport::wait(std::chrono::milliseconds pause) {
    if (clock_.sleep) {
        clock_.sleep(pause);
    } else {
        std::this_thread::sleep_for(pause);
    }
}

std::optional<MtpReply> MtpTransport::send(const MtpRequest& request, bool exempt) {
    for (int attempt = 1;; ++attempt) {
        if (!exempt && pastDeadline()) {
            fail(TransportFailure::kTooSlow, "the reading's time ran out");
            return std::nullopt;
        }
        std::optional<std::chrono::steady_clock::time_point> cutOff = deadline_;
        if (exempt && deadline_) cutOff = std::max(clock_.now(), *deadline_) + kEndGrace;
        sender_->setCutOff(cutOff);
        MtpReply reply = sender_->send(request);
        if (reply.cutOff) {
            fail(TransportFailure::kTooSlow, "the camera had not answered when the reading's time ran out: " +
                                                 commandName(request.command) + " was cancelled");
            return std::nullopt;
        }
        const CommandOutcome outcome = commandOutcome(reply.sent, reply.common);
        if (outcome == CommandOutcome::kOk) return reply;
        const std::string result = describe(failingResult(reply.sent, reply.common));
        if (outcome == CommandOutcome::kBusy && attempt < kBusyTries) {
            wait(kBusyWait);
            continue;
        }
        if (outcome == CommandOutcome::kBusy) {
            fail(TransportFailure::kBusy, "the camera stayed busy through " + std::to_string(kBusyTries) +
                                              " tries, " + result +
                                              "; another program may be using it, or it is still writing to its "
                                              "card: try again in a moment");
        } else if (outcome == CommandOutcome::kLost) {
            fail(TransportFailure::kLost, "the connection to the camera was lost: " + result);
        } else if (outcome == CommandOutcome::kAccessDenied) {
            fail(TransportFailure::kRefused, "Windows refused access to the camera, " + result +
                                                 "; another program, such as Photos or Explorer's import, may hold it");
        } else {
            fail(failureOf(outcome), "the camera's driver refused " + commandName(request.command) + ": " + result);
        }
        // A failed command may still name its transfer: it is ended by the caller.
        if (reply.context && request.command == mtp_command_id::kExecuteWithDataToRead) return reply;
        return std::nullopt;
    }
}

std::optional<ptp::OperationResult> MtpTransport::run(std::uint16_t operation, std::span<const std::uint32_t> params,
                                                      bool dataIn, std::size_t maxData) {
    failure_ = TransportFailure::kNone;
    error_.clear();
    if (lost_) {
        fail(TransportFailure::kLost, "the connection to the camera was lost earlier in this reading");
        return std::nullopt;
    }
    if (params.size() > ptp::kMaxOperationParams) {
        fail(TransportFailure::kRefused, "a PTP operation takes at most five parameters");
        return std::nullopt;
    }
    if (operation == kOpenSession || operation == kCloseSession) {
        fail(TransportFailure::kRefused, "the driver owns the camera's session");
        return std::nullopt;
    }
    MtpRequest request;
    request.operation = operation;
    request.params.assign(params.begin(), params.end());
    if (dataIn) {
        request.command = mtp_command_id::kExecuteWithDataToRead;
        return readPhase(request, maxData);
    }
    request.command = mtp_command_id::kExecuteWithoutDataPhase;
    const auto reply = send(request);
    if (!reply) return std::nullopt;
    if (!reply->responseCode || *reply->responseCode > 0xFFFF || reply->responseParamsMalformed) {
        fail(TransportFailure::kRefused, "the camera's driver gave no PTP response");
        return std::nullopt;
    }
    return ptp::OperationResult{static_cast<std::uint16_t>(*reply->responseCode), reply->responseParams, {}};
}

std::optional<ptp::OperationResult> MtpTransport::readPhase(const MtpRequest& execute, std::size_t maxData) {
    const auto started = send(execute);
    if (!started) return std::nullopt;
    if (!started->context) {
        fail(TransportFailure::kRefused, "the camera's driver named no transfer for the operation's data");
        return std::nullopt;
    }
    const bool startFailed = failure_ != TransportFailure::kNone;

    // From here on the transfer is ended whatever happens, so that the driver frees it.
    std::vector<std::uint8_t> data;
    if (!startFailed) {
        if (started->totalSize == kUnknownDataSize) {
            // Windows' driver says this for data it cannot size: a camera's answer to
            // what the reader asks is never so, and it is not read blind.
            fail(TransportFailure::kUnknownLength, "the camera announced data of unknown length: not read");
        } else if (sizeVerdict(started->totalSize, maxData) == SizeVerdict::kTooMuch) {
            const auto total = *started->totalSize;
            fail(TransportFailure::kTooMuch, "the camera announced " + std::to_string(total) +
                                                 " bytes, more than the " + std::to_string(maxData) +
                                                 " this answer may have: not read");
        } else {
            const std::uint64_t total = started->totalSize.value_or(0);
            data.reserve(static_cast<std::size_t>(total));
            MtpRequest read;
            read.command = mtp_command_id::kReadData;
            read.context = *started->context;
            while (data.size() < total) {
                read.bytesToRead = chunkSize(total - data.size(), started->optimalBufferSize);
                const auto chunk = send(read);
                if (!chunk) break;
                const ChunkVerdict verdict =
                    chunkVerdict(read.bytesToRead, chunk->bytesRead, chunk->data.size(), chunk->dataTooLong);
                if (verdict == ChunkVerdict::kEnd) break;
                if (verdict == ChunkVerdict::kTooMuch) {
                    fail(TransportFailure::kTooMuch, "the camera sent more than was asked for: nothing kept");
                    break;
                }
                if (verdict == ChunkVerdict::kBroken) {
                    fail(TransportFailure::kRefused, "the camera's driver gave a read without its data");
                    break;
                }
                data.insert(data.end(), chunk->data.begin(), chunk->data.begin() + *chunk->bytesRead);
            }
        }
    }

    MtpRequest end;
    end.command = mtp_command_id::kEndDataTransfer;
    end.context = *started->context;
    const bool failedBefore = failure_ != TransportFailure::kNone;
    const auto ended = send(end, true);
    if (failedBefore || !ended) return std::nullopt;
    // A refused operation skips its data phase: its response comes here.
    const auto code = ended->responseCode ? ended->responseCode : started->responseCode;
    if (!code || *code > 0xFFFF || ended->responseParamsMalformed) {
        fail(TransportFailure::kRefused, "the camera's driver gave no PTP response");
        return std::nullopt;
    }
    return ptp::OperationResult{static_cast<std::uint16_t>(*code), ended->responseParams, std::move(data)};
}

}  // namespace frametick::wpd
