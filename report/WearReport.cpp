#include "WearReport.h"

#include <string>

namespace frametick::app {

void addWear(nlohmann::ordered_json& report, const wear::Wear& wear) {
    if (wear.rated)
        report["rated_shutter_life"] = {{"actuations", wear.rated->actuations},
                                        {"source_kind", std::string(wear.rated->sourceKind)},
                                        {"source_url", std::string(wear.rated->sourceUrl)}};
    else
        report["rated_shutter_life"] = nullptr;
    if (wear.tenthsOfPercent)
        report["wear_percent"] = static_cast<double>(*wear.tenthsOfPercent) / 10.0;
    else
        report["wear_percent"] = nullptr;
}

std::string noteWithWear(const std::string& note, const wear::Wear& wear) {
    if (!wear.withoutMechanicalShutter) return note;
    const std::string sentence = wear::wearSentence(wear) + ".";
    return note.empty() ? sentence : note + " " + sentence;
}

}  // namespace frametick::app
