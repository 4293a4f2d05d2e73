// Linux names are bytes, UTF-8 by convention: taken as they are.
#include "history/Location.h"

#include <cstdlib>

namespace frametick::history {

std::optional<std::string> ProcessEnvironment::get(std::string_view name) const {
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

}  // namespace frametick::history
