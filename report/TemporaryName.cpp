#include <cstdio>
#include <random>

#include "ReportFile.h"

namespace frametick::app {

std::string randomTemporaryName() {
    std::random_device source;
    const unsigned long long value = (static_cast<unsigned long long>(source()) << 32) ^ source();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", value);
    return std::string(".frametick-report-") + hex + ".partial";
}

}  // namespace frametick::app
