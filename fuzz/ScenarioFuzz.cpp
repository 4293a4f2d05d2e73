// A scenario file from outside: parsed, and when it is accepted, read as a camera
// from start to end. Whatever the file says, the reading gives back everything it
// got: every handle released, every session closed, the SDK shut down.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>

#include "FuzzCheck.h"
#include "SdkProbe.h"
#include "camera/ConnectSequence.h"
#include "camera/virtual/Scenario.h"
#include "ui/RecordingView.h"

namespace {

using namespace frametick;

std::size_t callsAfter(const std::vector<test::SdkCall>& calls, std::size_t i, SdkOperation op, SdkHandle handle,
                       bool anyHandle) {
    std::size_t n = 0;
    for (std::size_t j = i + 1; j < calls.size(); ++j) n += calls[j].op == op && (anyHandle || calls[j].handle == handle);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    virtualcam::Scenario scenario;
    try {
        scenario = virtualcam::parseScenario(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    } catch (const virtualcam::ScenarioError&) {
        return 0;
    }
    const auto forced = scenario.results;
    test::ProbedBackend backend(std::move(scenario));
    ui::RecordingView view;
    runConnectSequence(backend, view);

    // From the log: each thing obtained is given back exactly once, after it was obtained.
    const auto& calls = backend.probe.calls;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const auto& c = calls[i];
        if (c.result != kSdkOk) continue;
        if (c.op == SdkOperation::Initialize)
            FRAMETICK_FUZZ_CHECK(callsAfter(calls, i, SdkOperation::Terminate, 0, true) == 1);
        if (c.op == SdkOperation::OpenSession)
            FRAMETICK_FUZZ_CHECK(callsAfter(calls, i, SdkOperation::CloseSession, c.handle, false) == 1);
        if ((c.op == SdkOperation::GetCameraList || c.op == SdkOperation::GetChildAtIndex) && c.handedOut != kNullHandle)
            FRAMETICK_FUZZ_CHECK(callsAfter(calls, i, SdkOperation::Release, c.handedOut, false) == 1);
    }
    // From the SDK: what it still holds, unless the scenario made the give-back fail.
    const auto& sdk = backend.virtualSdk();
    if (!forced.contains(SdkOperation::Release)) FRAMETICK_FUZZ_CHECK(sdk.liveHandles() == 0);
    if (!forced.contains(SdkOperation::CloseSession)) FRAMETICK_FUZZ_CHECK(sdk.openSessions() == 0);
    if (!forced.contains(SdkOperation::Terminate)) FRAMETICK_FUZZ_CHECK(!sdk.isInitialized());
    FRAMETICK_FUZZ_CHECK(view.connectEnabled);
    return 0;
}
