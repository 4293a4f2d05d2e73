#include "StyleManager.h"

#include <QApplication>
#include <QFile>
#include <stdexcept>

#include "Dialogs.h"
#include "QtText.h"
#include "ui/AppTexts.h"

namespace frametick::ui::qt {

QString styleResourcePath(const QString& name) { return QStringLiteral(":/styles/%1.qss").arg(name); }

bool trySetStyle(const QString& name, bool showErrorDialog) {
    QFile file(styleResourcePath(name));
    if (!file.exists()) {
        if (showErrorDialog) {
            QString message = fromAnsi(kStyleNotFoundFormat);
            message.replace(QStringLiteral("%s"), name);
            ui::qt::showErrorDialog(fromAnsi(kStyleErrorCaption), message);
        }
        return false;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Style '" + name.toStdString() + "' cannot be read: " + file.errorString().toStdString());
    qApp->setStyleSheet(QString::fromUtf8(file.readAll()));
    return true;
}

}  // namespace frametick::ui::qt
