/*
 * Drives one reading through three phases that share the state of a single Run object: opening the
 * camera, reading it, and giving back. Opening chains its SDK calls through result_, so the first
 * failure skips the rest, and the shutter count is read only if that chain ended in success. The
 * text properties are tried either way. The last phase goes by the flags and handles that opening
 * left behind, and an exception caught on the way is rethrown after it.
 */
#include "ConnectSequence.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "FieldTable.h"
#include "StatusText.h"

namespace frametick {
namespace {

// Serves one reading: nothing resets the members, and their null or false starting values tell
// giveBack what was never acquired.
class Run {
public:
    Run(CameraBackend& backend, ConnectView& view) : sdk_(backend.sdk()), counts_(backend.shutterCountSource()), view_(view) {}

    void execute() {
        std::exception_ptr failure;
        try {
            openCamera();
            readShutterCount();
            readTextProperties();
        } catch (...) {
            failure = std::current_exception();
        }
        giveBack(failure);
        if (failure) std::rethrow_exception(failure);
        // Comes after giveBack so that the closing texts don't overwrite kDone. A count of 0,
        // whether read or never obtained, leaves the earlier text standing.
        if (shutterCount_ != 0) view_.setStatus(status::kDone);
    }

private:
    void openCamera() {
        view_.setConnectEnabled(false);

        result_ = sdk_.initialize();
        if (result_ == kSdkOk) {
            sdkLoaded_ = true;
            view_.setStatus(status::kInitialized);
        }
        if (result_ == kSdkOk) {
            result_ = sdk_.getCameraList(cameraList_);
            view_.setStatus(status::kGettingCameraList);
        }
        if (result_ == kSdkOk) {
            result_ = sdk_.getChildCount(cameraList_, cameraCount_);
            view_.setStatus(status::kCameraFound);
            if (cameraCount_ == 0) {
                // Turning an empty list into a failure keeps index 0 from being asked for and a
                // session from being opened.
                result_ = kNoCameraConnected;
                view_.setStatus(status::kNoCamera);
            }
        }
        if (result_ == kSdkOk) {
            result_ = sdk_.getChildAtIndex(cameraList_, 0, camera_);
            view_.setStatus(status::kConnecting);
        }
        if (result_ != kSdkOk) {
            view_.setStatus(status::kConnectError);
        } else {
            result_ = sdk_.openSession(camera_);
            sessionOpen_ = result_ == kSdkOk;
            view_.setStatus(status::kConnected);
        }
    }

    void readShutterCount() {
        if (result_ != kSdkOk) return;
        // The destructor takes the view back out of the source even when shutterCount throws, so
        // the source isn't left holding a pointer to it.
        struct StageView {
            ShutterCountSource& counts;
            ~StageView() { counts.setStageView(nullptr); }
        } stages{counts_};
        counts_.setStageView(&view_);
        if (const auto count = counts_.shutterCount(camera_)) {
            shutterCount_ = *count;
            // The longest 32-bit value, -2147483648, takes 11 characters and a zero, so 16 bytes
            // hold any count.
            std::array<char, 16> text{};
            std::snprintf(text.data(), text.size(), "%i", static_cast<int>(*count));
            view_.setField(kShutterCountField, text.data());
        }
    }

    // Never skipped: with no camera the SDK is relied on to fail the reads.
    void readTextProperties() {
        for (const auto& row : kTextProperties) {
            std::uint32_t dataType = 0;
            std::uint32_t size = 0;
            result_ = sdk_.getPropertySize(camera_, row.id, 0, dataType, size);
            // A failure costs only this row's field: the loop goes on, and the next row overwrites
            // result_.
            if (result_ != kSdkOk || size > buffer_.size()) continue;
            result_ = sdk_.getPropertyData(camera_, row.id, 0, size, buffer_.data());
            if (result_ != kSdkOk) continue;
            // A value without its zero byte is taken up to its size.
            const auto* end = static_cast<const char*>(std::memchr(buffer_.data(), 0, size));
            // The buffer is shared by the rows, so the search stops at size and can't run into an
            // earlier value's bytes. With size 8 and a zero at offset 3 the length is 3; size 0
            // gives an empty text.
            const std::size_t length = end ? static_cast<std::size_t>(end - buffer_.data()) : size;
            view_.setField(row.field, std::string_view(buffer_.data(), length));
        }
    }

    // Each step runs even when an earlier one threw; the first exception is kept.
    void giveBack(std::exception_ptr& failure) {
        // Steps run in reverse order of acquisition: session, camera, list, then the SDK itself,
        // since the handles belong to it.
        const auto guarded = [&failure](auto&& step) {
            try {
                step();
            } catch (...) {
                if (!failure) failure = std::current_exception();
            }
        };
        // A text says a step happened only when its call came back.
        if (sessionOpen_) guarded([&] {
            sdk_.closeSession(camera_);
            view_.setStatus(status::kSessionClosed);
        });
        if (camera_ != kNullHandle) guarded([&] {
            sdk_.release(camera_);
            view_.setStatus(status::kDisconnected);
        });
        if (cameraList_ != kNullHandle) guarded([&] { sdk_.release(cameraList_); });
        if (sdkLoaded_) guarded([&] { sdk_.terminate(); });
        guarded([&] { view_.setConnectEnabled(true); });
    }

    CameraSdk& sdk_;
    ShutterCountSource& counts_;
    ConnectView& view_;

    SdkResult result_ = kSdkOk;
    bool sdkLoaded_ = false;
    bool sessionOpen_ = false;
    SdkHandle cameraList_ = kNullHandle;
    SdkHandle camera_ = kNullHandle;
    std::uint32_t cameraCount_ = 0;
    std::int32_t shutterCount_ = 0;
    std::array<char, kMaxPropertySize> buffer_{};
};

}  // namespace

void runConnectSequence(CameraBackend& backend, ConnectView& view) {
    Run(backend, view).execute();
}

}  // namespace frametick
