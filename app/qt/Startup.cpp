#include "Startup.h"

#include <QTimer>
#include <exception>

#include "UnavailableBackend.h"
#include "ui/AppTexts.h"
#include "ui/qt/Dialogs.h"
#include "ui/qt/QtText.h"
#include "ui/qt/StyleManager.h"

namespace frametick::app {
namespace {

constexpr const char* kProgram = "frametick";
constexpr int kUsage = 2;
constexpr int kNoBackend = 1;

}  // namespace

std::unique_ptr<CameraBackend> openBackend(const BackendChoice& choice, std::ostream& err, int& status) {
    auto made = makeBackendReporting(choice);
    if (!made.error.empty()) {
        err << kProgram << ": " << made.error << std::endl;
        ui::qt::showErrorDialog(ui::qt::fromAnsi(ui::kApplicationTitle), QString::fromStdString(made.error));
        status = made.usageError ? kUsage : kNoBackend;
        return nullptr;
    }
    if (!made.backend) {
        made.backend = std::make_unique<UnavailableBackend>();
        for (const auto& note : made.backend->notes()) err << kProgram << ": " << note << '\n';
    }
    status = 0;
    return std::move(made.backend);
}

std::unique_ptr<ui::qt::TForm1> startUp(CameraBackend& backend, const std::vector<std::string>& photos,
                                        const ui::WindowReadings::Recorder& recorder, ui::ReadingSharing* sharing,
                                        std::string_view cameraOrigin) {
    ui::qt::Application::setTitle(ui::qt::fromAnsi(ui::kApplicationTitle));
    ui::qt::trySetStyle(ui::qt::fromAnsi(ui::kStyleName), true);
    auto form = std::make_unique<ui::qt::TForm1>(backend);
    if (recorder) form->readings().setRecorder(recorder);
    form->readings().setCameraOrigin(cameraOrigin);
    form->setSharing(sharing);
    form->show();
    if (!photos.empty()) {
        ui::qt::TForm1* shown = form.get();
        QTimer::singleShot(0, shown, [shown, photos] { shown->openFiles(photos); });
    }
    return form;
}

int runApplication(ui::qt::Application& application, CameraBackend& backend,
                   const std::vector<std::string>& photos, const ui::WindowReadings::Recorder& recorder,
                   ui::ReadingSharing* sharing, std::string_view cameraOrigin) {
    try {
        const auto form = startUp(backend, photos, recorder, sharing, cameraOrigin);
        application.exec();
    } catch (const std::exception& e) {
        ui::qt::showException(e);
    } catch (...) {
        ui::qt::showException(QString());
    }
    return 0;
}

}  // namespace frametick::app
