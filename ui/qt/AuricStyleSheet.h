#pragma once
// The "Auric" look as a Qt style sheet, made from the one palette. Plain C++, so the
// build can write it out with a small host tool and carry it as a resource.

#include <string>

namespace frametick::ui::qt {

std::string auricStyleSheet();

}  // namespace frametick::ui::qt
