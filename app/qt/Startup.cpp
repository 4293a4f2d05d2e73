#include "Startup.h"

#include <exception>

#include "ui/AppTexts.h"
#include "ui/qt/Dialogs.h"
#include "ui/qt/QtText.h"
#include "ui/qt/StyleManager.h"

namespace frametick::app {

std::unique_ptr<ui::qt::TForm1> startUp(CameraBackend& backend) {
    ui::qt::Application::setTitle(ui::qt::fromAnsi(ui::kApplicationTitle));
    ui::qt::trySetStyle(ui::qt::fromAnsi(ui::kStyleName), true);
    auto form = std::make_unique<ui::qt::TForm1>(backend);
    form->show();
    return form;
}

int runApplication(ui::qt::Application& application, CameraBackend& backend) {
    try {
        const auto form = startUp(backend);
        application.exec();
    } catch (const std::exception& e) {
        ui::qt::showException(e);
    } catch (...) {
        ui::qt::showException(QString());
    }
    return 0;
}

}  // namespace frametick::app
