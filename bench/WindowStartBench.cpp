// The Qt window's start, in process on the offscreen platform: shown empty, against
// shown with a photo named at start until the count is in the window (the photo read
// as a drop). What it adds to a start is the photo's reading and the fields' update.
//
// Usage: frametick-window-bench PHOTO [Google Benchmark options]

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/qt/Startup.h"
#include "camera/virtual/Scenario.h"
#include "camera/virtual/VirtualCameraBackend.h"
#include "ui/PhotoTexts.h"
#include "ui/qt/QtText.h"

namespace {

std::string photo;

std::unique_ptr<frametick::CameraBackend> backend() {
    return std::make_unique<frametick::virtualcam::VirtualCameraBackend>(frametick::virtualcam::builtinScenario());
}

void WindowShownEmpty(benchmark::State& state) {
    auto camera = backend();
    for (auto _ : state) {
        const auto form = frametick::app::startUp(*camera);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(form->isVisible());
    }
}

void WindowShownWithAPhotoUntilItsCount(benchmark::State& state) {
    auto camera = backend();
    const QString done = frametick::ui::qt::fromAnsi(frametick::ui::photo_text::kDone);
    for (auto _ : state) {
        const auto form = frametick::app::startUp(*camera, {photo});
        while (form->statusPanel()->text() != done) QCoreApplication::processEvents(QEventLoop::AllEvents);
        benchmark::DoNotOptimize(form->findChild<QLineEdit*>(QStringLiteral("Edit4"))->text());
    }
}

BENCHMARK(WindowShownEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(WindowShownWithAPhotoUntilItsCount)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: frametick-window-bench PHOTO [benchmark options]\n");
        return 2;
    }
    photo = argv[1];
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
