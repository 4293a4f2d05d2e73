// The count's place per model, as documented in ExifTool's Canon.pm (13.64): FileInfo
// tag 0x0093 for the first EOS-1D bodies, CameraInfo tag 0x000d for the EOS-1D Mark
// III family, the EOS R bodies and the PowerShot G5 X Mark II. The R bodies' counts
// take in electronic and mechanical (or electronic first-curtain) shutters alike.
// Each row names the Canon.pm table it follows; a body is listed only where that
// table documents its count.

#include "photo/makernotes/canon/CanonModels.h"

#include <algorithm>

namespace frametick::photo::canon {
namespace {

constexpr std::uint16_t kCameraInfo = 0x000d;
constexpr std::uint16_t kFileInfo = 0x0093;
constexpr std::size_t kFileInfoCount = 2;  // FileInfo's entry 1 (16-bit entries from 0)
constexpr std::string_view kFileInfoSource = "Canon 0x0093 FileInfo ShutterCount";
constexpr std::string_view kCameraInfoSource = "Canon 0x000d CameraInfo ShutterCount";
// The R3, R7, R10 and R100 blocks ExifTool decodes: 4,608 bytes that start so.
constexpr std::size_t kRBlockSize = 4608;
constexpr std::string_view kRBlockStart = "\xbb\xcc";
constexpr std::string_view kR100BlockStart = "\xbb\xbb";

constexpr CountPlace kPlaces[] = {
    {.model = "Canon EOS-1D", .tag = kFileInfo, .offset = kFileInfoCount, .bigEndianOnly = true,
     .source = kFileInfoSource, .reference = "FileInfo 0x0001 (1D, 1Ds)"},
    {.model = "Canon EOS-1DS", .tag = kFileInfo, .offset = kFileInfoCount, .bigEndianOnly = true,
     .source = kFileInfoSource, .reference = "FileInfo 0x0001 (1D, 1Ds)"},
    {.model = "Canon EOS-1D Mark II", .tag = kFileInfo, .offset = kFileInfoCount, .form = CountForm::HalvesSwapped,
     .source = kFileInfoSource, .reference = "FileInfo 0x0001 (1DmkII, 1DSmkII, 1DSmkIIN)"},
    {.model = "Canon EOS-1Ds Mark II", .tag = kFileInfo, .offset = kFileInfoCount, .form = CountForm::HalvesSwapped,
     .source = kFileInfoSource, .reference = "FileInfo 0x0001 (1DmkII, 1DSmkII, 1DSmkIIN)"},
    {.model = "Canon EOS-1D Mark II N", .tag = kFileInfo, .offset = kFileInfoCount, .form = CountForm::HalvesSwapped,
     .source = kFileInfoSource, .reference = "FileInfo 0x0001 (1DmkII, 1DSmkII, 1DSmkIIN)"},
    {.model = "Canon EOS-1D Mark III", .tag = kCameraInfo, .offset = 0x0176, .form = CountForm::PlusOne,
     .source = kCameraInfoSource, .reference = "CameraInfo1DmkIII 0x0176"},
    {.model = "Canon EOS-1Ds Mark III", .tag = kCameraInfo, .offset = 0x0176, .form = CountForm::PlusOne,
     .source = kCameraInfoSource, .reference = "CameraInfo1DmkIII 0x0176"},
    {.model = "Canon EOS R3", .tag = kCameraInfo, .offset = 0x0fa9, .source = kCameraInfoSource,
     .reference = "CameraInfoR3 0x0fa9", .blockSize = kRBlockSize, .blockStart = kRBlockStart, .placeholders = true},
    {.model = "Canon EOS R5", .tag = kCameraInfo, .offset = 0x0af1, .source = kCameraInfoSource,
     .reference = "CameraInfoR6 0x0af1"},
    {.model = "Canon EOS R6", .tag = kCameraInfo, .offset = 0x0af1, .source = kCameraInfoSource,
     .reference = "CameraInfoR6 0x0af1"},
    {.model = "Canon EOS R6m2", .tag = kCameraInfo, .offset = 0x0d29, .source = kCameraInfoSource,
     .reference = "CameraInfoR6m2 0x0d29"},
    {.model = "Canon EOS R8", .tag = kCameraInfo, .offset = 0x0d29, .source = kCameraInfoSource,
     .reference = "CameraInfoR6m2 0x0d29"},
    {.model = "Canon EOS R50", .tag = kCameraInfo, .offset = 0x0d29, .source = kCameraInfoSource,
     .reference = "CameraInfoR6m2 0x0d29"},
    {.model = "Canon EOS R7", .tag = kCameraInfo, .offset = 0x0c93, .source = kCameraInfoSource,
     .reference = "CameraInfoR7 0x0c93", .blockSize = kRBlockSize, .blockStart = kRBlockStart, .placeholders = true},
    {.model = "Canon EOS R10", .tag = kCameraInfo, .offset = 0x0c93, .source = kCameraInfoSource,
     .reference = "CameraInfoR7 0x0c93", .blockSize = kRBlockSize, .blockStart = kRBlockStart, .placeholders = true},
    {.model = "Canon EOS R100", .tag = kCameraInfo, .offset = 0x0acf, .source = kCameraInfoSource,
     .reference = "CameraInfoR100 0x0acf", .blockSize = kRBlockSize, .blockStart = kR100BlockStart,
     .placeholders = true},
    // The RP moved its count with its firmware; versions between are not documented.
    {.model = "Canon EOS RP", .tag = kCameraInfo, .offset = 0x095c, .source = kCameraInfoSource,
     .reference = "CameraInfoRP 0x095c", .firmwareRule = FirmwareRule::Exactly, .firmware = "1.0.1"},
    {.model = "Canon EOS RP", .tag = kCameraInfo, .offset = 0x0960, .source = kCameraInfoSource,
     .reference = "CameraInfoRP 0x0960", .firmwareRule = FirmwareRule::AtLeastAsText, .firmware = "1.6.0"},
    // The G5 X Mark II keeps it in one place in its JPEGs and in another in its CR3s.
    {.model = "Canon PowerShot G5 X Mark II", .tag = kCameraInfo, .offset = 0x0293, .source = kCameraInfoSource,
     .reference = "CameraInfoG5XII 0x0293", .fileType = "JPEG"},
    {.model = "Canon PowerShot G5 X Mark II", .tag = kCameraInfo, .offset = 0x0a95, .source = kCameraInfoSource,
     .reference = "CameraInfoG5XII 0x0a95", .fileType = "CR3"},
};

}  // namespace

std::span<const CountPlace> countPlaces() { return kPlaces; }

std::span<const CountPlace> countPlacesFor(std::string_view model) {
    const auto first = std::find_if(std::begin(kPlaces), std::end(kPlaces),
                                    [&](const CountPlace& place) { return place.model == model; });
    const auto last = std::find_if(first, std::end(kPlaces),
                                   [&](const CountPlace& place) { return place.model != model; });
    return {first, last};
}

}  // namespace frametick::photo::canon
