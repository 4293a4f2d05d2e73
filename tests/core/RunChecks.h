#pragma once
// What every reading must leave behind, checked from the SDK's state and from the
// log of calls: sessions closed, handles released, the SDK shut down exactly when it
// came up, Connect switched off and on again, the read protocol kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "SdkProbe.h"
#include "camera/ConnectSequence.h"
#include "camera/FieldTable.h"
#include "camera/StatusText.h"
#include "ui/RecordingView.h"

namespace frametick::test {

inline std::vector<std::string> texts(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

inline std::string opName(SdkOperation op) { return std::string(operationInfo(op).role); }

// The virtual SDK ends as it began: nothing open, nothing held, not initialised.
inline void expectSdkLeftClean(ProbedBackend& backend) {
    const auto& sdk = backend.virtualSdk();
    EXPECT_EQ(sdk.liveHandles(), 0u) << "handles not released";
    EXPECT_EQ(sdk.openSessions(), 0u) << "sessions left open";
    EXPECT_EQ(sdk.counters().sessionsClosed, sdk.counters().sessionsOpened);
    EXPECT_EQ(sdk.counters().terminated, sdk.counters().initialized);
    EXPECT_FALSE(sdk.isInitialized());
}

inline void expectConnectOffThenOn(const ui::RecordingView& view) {
    EXPECT_EQ(view.connectSwitches, (std::vector<bool>{false, true}));
    EXPECT_TRUE(view.connectEnabled);
}

// From the log alone: every give-back the run owed was at least attempted, and
// nothing was given back that the run did not obtain.
inline void expectGiveBackAttempted(const SdkProbe& probe) {
    const auto& calls = probe.calls;
    const auto attemptedAfter = [&](std::size_t i, SdkOperation op, SdkHandle handle, bool anyHandle) {
        std::size_t n = 0;
        for (std::size_t j = i + 1; j < calls.size(); ++j)
            n += calls[j].op == op && (anyHandle || calls[j].handle == handle);
        return n;
    };
    std::size_t sessionsOpened = 0, handlesObtained = 0, sdkUp = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto& c = calls[i];
        const bool ok = c.result == kSdkOk;
        switch (c.op) {
            case SdkOperation::Initialize:
                if (ok) {
                    ++sdkUp;
                    EXPECT_EQ(attemptedAfter(i, SdkOperation::Terminate, 0, true), 1u) << "the SDK came up";
                }
                break;
            case SdkOperation::OpenSession:
                if (ok) {
                    ++sessionsOpened;
                    EXPECT_EQ(attemptedAfter(i, SdkOperation::CloseSession, c.handle, false), 1u)
                        << "session on " << c.handle << " opened";
                }
                break;
            case SdkOperation::GetCameraList:
            case SdkOperation::GetChildAtIndex:
                if (c.handedOut != kNullHandle) {
                    ++handlesObtained;
                    EXPECT_EQ(attemptedAfter(i, SdkOperation::Release, c.handedOut, false), 1u)
                        << opName(c.op) << " handed out " << c.handedOut;
                }
                break;
            default:
                break;
        }
    }
    EXPECT_EQ(probe.count(SdkOperation::CloseSession), sessionsOpened) << "a session that failed to open is closed";
    EXPECT_EQ(probe.count(SdkOperation::Release), handlesObtained);
    EXPECT_EQ(probe.count(SdkOperation::Terminate), sdkUp);
}

// The six reads in table order, each with parameter 0 and the camera obtained (null
// when there is none); get-data exactly when get-size succeeded with a size that
// fits, and given that size; the only child ever asked for is 0.
inline void expectReadProtocol(const SdkProbe& probe) {
    SdkHandle camera = kNullHandle;
    std::size_t row = 0;
    const auto& calls = probe.calls;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto& c = calls[i];
        if (c.op == SdkOperation::GetChildAtIndex) {
            EXPECT_EQ(c.param, 0);
            camera = c.handedOut;
        }
        if (c.op == SdkOperation::GetPropertyData) {
            EXPECT_LE(c.size, kMaxPropertySize);
        }
        if (c.op != SdkOperation::GetPropertySize) continue;
        ASSERT_LT(row, kTextProperties.size());
        EXPECT_EQ(c.id, kTextProperties[row].id) << "row " << row;
        EXPECT_EQ(c.param, 0);
        EXPECT_EQ(c.handle, camera);
        ++row;
        const bool fits = c.result == kSdkOk && c.size <= kMaxPropertySize;
        const bool dataFollows = i + 1 < calls.size() && calls[i + 1].op == SdkOperation::GetPropertyData;
        EXPECT_EQ(dataFollows, fits) << "property " << c.id << " of reported size " << c.size;
        if (dataFollows) {
            EXPECT_EQ(calls[i + 1].id, c.id);
            EXPECT_EQ(calls[i + 1].param, 0);
            EXPECT_EQ(calls[i + 1].handle, camera);
            EXPECT_EQ(calls[i + 1].size, c.size);
        }
    }
}

// "Camera Session Closed" exactly when a close returned; "Camera Disconnected Ok"
// exactly when the camera's release returned.
inline void expectGiveBackTexts(const SdkProbe& probe, const ui::RecordingView& view) {
    SdkHandle camera = kNullHandle;
    std::size_t closed = 0, released = 0;
    for (const auto& c : probe.calls) {
        if (c.op == SdkOperation::GetChildAtIndex) camera = c.handedOut;
        closed += c.op == SdkOperation::CloseSession && c.result.has_value();
        released += c.op == SdkOperation::Release && c.handle == camera && camera != kNullHandle && c.result.has_value();
    }
    const auto shown = [&](std::string_view text) {
        return static_cast<std::size_t>(std::count(view.statuses.begin(), view.statuses.end(), std::string(text)));
    };
    EXPECT_EQ(shown(status::kSessionClosed), closed);
    EXPECT_EQ(shown(status::kDisconnected), released);
}

}  // namespace frametick::test
