// One whole reading on the virtual camera: SDK up, session, count, six texts, give-back.

#include <benchmark/benchmark.h>

#include "camera/ConnectSequence.h"
#include "camera/virtual/VirtualCameraBackend.h"
#include "ui/RecordingView.h"

namespace frametick {
namespace {

void BM_ConnectRun(benchmark::State& state) {
    virtualcam::VirtualCameraBackend backend(virtualcam::builtinScenario());
    for (auto _ : state) {
        ui::RecordingView view;
        runConnectSequence(backend, view);
        benchmark::DoNotOptimize(view.statuses.data());
        if (view.statuses.size() != 8) state.SkipWithError("the reading did not complete");
    }
    if (backend.virtualSdk().liveHandles() != 0) state.SkipWithError("handles left over");
}
BENCHMARK(BM_ConnectRun)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace frametick
