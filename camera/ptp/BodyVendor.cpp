#include "BodyVendor.h"

#include "PtpCodes.h"

namespace frametick::ptp {
namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

std::uint32_t readerVendor(const DeviceInfo& info) {
    std::uint32_t vendor = info.vendorExtensionId;
    const std::string& maker = info.manufacturer;
    const bool mtp = vendor == vendor_extension::kMicrosoft || vendor == vendor_extension::kMtp;
    // Bodies that call themselves MTP devices get their maker's set back, by the name
    // they give (a later match wins, as in libgphoto2's order of checks).
    if (mtp) {
        if (contains(maker, "Canon")) vendor = vendor_extension::kCanon;
        if (contains(maker, "Nikon")) vendor = vendor_extension::kNikon;
    }
    if (info.vendorExtensionId == vendor_extension::kMicrosoft && contains(maker, "FUJIFILM") &&
        contains(info.vendorExtensionDesc, "fujifilm.co.jp: 1.0;"))
        vendor = vendor_extension::kFujifilm;
    if (info.vendorExtensionId == vendor_extension::kMtp && maker == "Sony Corporation")
        vendor = vendor_extension::kSony;
    return vendor;
}

bool reportsEosEvents(const DeviceInfo& info, std::uint32_t vendor) {
    return vendor == vendor_extension::kCanon &&
           (info.supportsOperation(operation::kEosRemoteRelease) || info.supportsOperation(operation::kEosRemoteReleaseOn));
}

}  // namespace frametick::ptp
