#pragma once
// The window's fonts: the designed face where it is installed, else the system's
// sans-serif, at the designed character height.

#include <QFont>

#include "ui/FormDescription.h"

namespace frametick::ui::qt {

QFont windowFont(const ui::Font& font);

}  // namespace frametick::ui::qt
