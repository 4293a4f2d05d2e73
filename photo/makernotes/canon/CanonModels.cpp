// The count's place per model, as documented in ExifTool's Canon.pm: FileInfo tag
// 0x0093 for the first EOS-1D bodies, CameraInfo tag 0x000d for the EOS-1D Mark III
// family and (from ExifTool 13, its CameraInfoR6 and CameraInfoR6m2 tables) for the
// EOS R5, R6 and R6 Mark II, whose count takes in electronic and mechanical shutters.

#include "photo/makernotes/canon/CanonModels.h"

#include <algorithm>

namespace frametick::photo::canon {
namespace {

constexpr std::uint16_t kCameraInfo = 0x000d;
constexpr std::uint16_t kFileInfo = 0x0093;
constexpr std::size_t kFileInfoCount = 2;           // FileInfo's entry 1 (16-bit entries from 0)
constexpr std::size_t kCameraInfo1DmkIIICount = 0x176;
constexpr std::size_t kCameraInfoR5R6Count = 0x0af1;
constexpr std::size_t kCameraInfoR6MarkIICount = 0x0d29;
constexpr std::string_view kFileInfoSource = "Canon 0x0093 FileInfo ShutterCount";
constexpr std::string_view kCameraInfoSource = "Canon 0x000d CameraInfo ShutterCount";

constexpr CountPlace kPlaces[] = {
    {"Canon EOS-1D", kFileInfo, kFileInfoCount, CountForm::AsStored, true, kFileInfoSource},
    {"Canon EOS-1DS", kFileInfo, kFileInfoCount, CountForm::AsStored, true, kFileInfoSource},
    {"Canon EOS-1D Mark II", kFileInfo, kFileInfoCount, CountForm::HalvesSwapped, false, kFileInfoSource},
    {"Canon EOS-1Ds Mark II", kFileInfo, kFileInfoCount, CountForm::HalvesSwapped, false, kFileInfoSource},
    {"Canon EOS-1D Mark II N", kFileInfo, kFileInfoCount, CountForm::HalvesSwapped, false, kFileInfoSource},
    {"Canon EOS-1D Mark III", kCameraInfo, kCameraInfo1DmkIIICount, CountForm::PlusOne, false, kCameraInfoSource},
    {"Canon EOS-1Ds Mark III", kCameraInfo, kCameraInfo1DmkIIICount, CountForm::PlusOne, false, kCameraInfoSource},
    {"Canon EOS R5", kCameraInfo, kCameraInfoR5R6Count, CountForm::AsStored, false, kCameraInfoSource},
    {"Canon EOS R6", kCameraInfo, kCameraInfoR5R6Count, CountForm::AsStored, false, kCameraInfoSource},
    {"Canon EOS R6m2", kCameraInfo, kCameraInfoR6MarkIICount, CountForm::AsStored, false, kCameraInfoSource},
};

}  // namespace

std::span<const CountPlace> countPlaces() { return kPlaces; }

std::optional<CountPlace> countPlaceFor(std::string_view model) {
    const auto it = std::find_if(std::begin(kPlaces), std::end(kPlaces),
                                 [&](const CountPlace& place) { return place.model == model; });
    if (it == std::end(kPlaces)) return std::nullopt;
    return *it;
}

}  // namespace frametick::photo::canon
