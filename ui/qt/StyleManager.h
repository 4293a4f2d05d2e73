#pragma once
// Applies a visual style carried among the program's resources, as the Qt style
// sheet ":/styles/<name>.qss".

#include <QString>

namespace frametick::ui::qt {

QString styleResourcePath(const QString& name);

// A style that is not carried is reported in the "Error" dialog when asked to, and
// the program keeps its default look; one that is carried but cannot be read
// throws std::runtime_error.
bool trySetStyle(const QString& name, bool showErrorDialog);

}  // namespace frametick::ui::qt
