#include "BodyFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include <nlohmann/json.hpp>

#include "PtpIpPacket.h"

namespace frametick::ptpip {
namespace {

using nlohmann::json;
using virtualcam::ScenarioError;

constexpr std::uint32_t kFirstHandle = 0x100;
// What one generated card may hold: enough for the largest card the tests read.
constexpr std::size_t kMaxGeneratedFiles = 100000;

json parseFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScenarioError(path + ": cannot be read");
    try {
        return json::parse(in);
    } catch (const json::exception& e) {
        throw ScenarioError(path + ": " + e.what());
    }
}

std::shared_ptr<const std::vector<std::uint8_t>> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScenarioError("fixture " + path + " cannot be read");
    return std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                             std::istreambuf_iterator<char>());
}

// The TIFF block of a JPEG's Exif segment, as a file of its own: a TIFF-based raw's
// layout (DNG, NEF), its maker note well into the file rather than in its head.
std::shared_ptr<const std::vector<std::uint8_t>> exifTiffOf(const std::vector<std::uint8_t>& jpeg,
                                                            const std::string& fixture) {
    constexpr std::string_view kExif("Exif\0\0", 6);
    const auto at = std::search(jpeg.begin(), jpeg.end(), kExif.begin(), kExif.end());
    if (at == jpeg.end() || at - jpeg.begin() < 4) throw ScenarioError("fixture " + fixture + " holds no Exif segment");
    const auto start = static_cast<std::size_t>(at - jpeg.begin());
    const std::size_t length = static_cast<std::size_t>(jpeg[start - 2]) << 8 | jpeg[start - 1];  // counts itself
    if (length < kExif.size() + 2 || start - 2 + length > jpeg.size())
        throw ScenarioError("fixture " + fixture + " has a cut Exif segment");
    return std::make_shared<const std::vector<std::uint8_t>>(jpeg.begin() + static_cast<std::ptrdiff_t>(start + kExif.size()),
                                                             jpeg.begin() + static_cast<std::ptrdiff_t>(start - 2 + length));
}

class CardBuilder {
public:
    explicit CardBuilder(std::vector<CardObject>& card) : card_(card) {}

    // The handle of the folder at `path` ("DCIM/100NIKON"), made as needed.
    std::uint32_t folder(const std::string& path) {
        if (path.empty()) return 0;
        if (const auto it = folders_.find(path); it != folders_.end()) return it->second;
        const auto slash = path.rfind('/');
        const std::uint32_t parent = slash == std::string::npos ? 0 : folder(path.substr(0, slash));
        CardObject object;
        object.handle = nextHandle_++;
        object.parent = parent;
        object.folder = true;
        object.name = slash == std::string::npos ? path : path.substr(slash + 1);
        object.captured = "20200101T000000";
        card_.push_back(object);
        folders_.emplace(path, object.handle);
        return object.handle;
    }

    void file(const std::string& path, std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::string captured,
              std::uint64_t size, std::optional<std::uint32_t> reportedSize,
              std::optional<std::size_t> infoLength = std::nullopt) {
        const auto slash = path.rfind('/');
        CardObject object;
        object.parent = slash == std::string::npos ? 0 : folder(path.substr(0, slash));
        object.handle = nextHandle_++;
        object.name = slash == std::string::npos ? path : path.substr(slash + 1);
        object.captured = std::move(captured);
        object.size = std::max<std::uint64_t>(size, bytes->size());
        object.bytes = std::move(bytes);
        object.reportedSize = reportedSize;
        object.infoLength = infoLength;
        card_.push_back(std::move(object));
    }

    // Puts the folder at `path` inside the one at `parent`, though that lies inside it:
    // the folders loop.
    void reparent(const std::string& path, const std::string& parent) {
        const auto it = folders_.find(path);
        const auto into = folders_.find(parent);
        if (it == folders_.end() || into == folders_.end())
            throw ScenarioError("folder_parents names a folder the card does not hold: " + path + ", " + parent);
        for (auto& object : card_)
            if (object.handle == it->second) object.parent = into->second;
    }

private:
    std::vector<CardObject>& card_;
    std::map<std::string, std::uint32_t> folders_;
    std::uint32_t nextHandle_ = kFirstHandle;
};

// "20240101T" and the index as a time of day, one second apart: later files are newer.
std::string generatedDate(std::size_t index) {
    char text[32];
    std::snprintf(text, sizeof text, "20240101T%02zu%02zu%02zu", (index / 3600) % 24, (index / 60) % 60, index % 60);
    return text;
}

void readCard(const json& card, const std::string& fixturesDir, EmulatedCamera& camera) {
    camera.hasCard = true;
    CardBuilder builder(camera.card);
    builder.folder("DCIM");
    for (const auto& f : card.value("files", json::array())) {
        std::shared_ptr<const std::vector<std::uint8_t>> bytes;
        if (f.contains("text")) {
            const std::string text = f.at("text").get<std::string>();
            bytes = std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
        } else {
            const std::string fixture = f.at("fixture").get<std::string>();
            bytes = fileBytes(fixturesDir + "/" + fixture);
            if (f.value("exif_tiff", false)) bytes = exifTiffOf(*bytes, fixture);
        }
        std::optional<std::uint32_t> reported;
        if (f.contains("reported_size")) reported = f.at("reported_size").get<std::uint32_t>();
        std::optional<std::size_t> infoLength;
        if (f.contains("object_info_length")) infoLength = f.at("object_info_length").get<std::size_t>();
        builder.file(f.at("path").get<std::string>(), std::move(bytes), f.value("captured", "20240101T120000"),
                     f.value("size", std::uint64_t{0}), reported, infoLength);
    }
    if (card.contains("folder_parents"))
        for (const auto& [path, parent] : card.at("folder_parents").items()) builder.reparent(path, parent.get<std::string>());
    if (card.contains("generate")) {
        const auto& g = card.at("generate");
        const auto folders = g.at("folders").get<std::size_t>();
        const auto perFolder = g.at("files_per_folder").get<std::size_t>();
        if (folders * perFolder > kMaxGeneratedFiles) throw ScenarioError("a generated card holds too many files");
        const auto bytes = fileBytes(fixturesDir + "/" + g.at("fixture").get<std::string>());
        std::size_t index = 0;
        for (std::size_t folder = 0; folder < folders; ++folder) {
            const std::string folderPath = "DCIM/" + std::to_string(100 + folder) + g.value("folder_suffix", "CARD");
            for (std::size_t k = 0; k < perFolder; ++k, ++index) {
                char number[16];
                if (perFolder > 9999) std::snprintf(number, sizeof number, "%05zu", index);
                else std::snprintf(number, sizeof number, "%04zu", index % 10000);
                builder.file(folderPath + "/" + g.value("file_prefix", "IMG_") + number + g.value("extension", ".JPG"),
                             bytes, generatedDate(index), 0, std::nullopt);
            }
        }
    }
}

DeviceProperty readProperty(const json& p) {
    DeviceProperty property;
    property.code = static_cast<std::uint16_t>(std::stoul(p.at("code").get<std::string>(), nullptr, 16));
    if (p.contains("refuse")) {
        property.refusal = p.at("refuse").get<std::uint16_t>();
    } else if (p.contains("text")) {
        property.dataType = data_type::kString;
        property.text = p.at("text").get<std::string>();
    } else {
        const std::string type = p.value("type", "uint32");
        property.dataType = type == "uint16" ? data_type::kUint16 : data_type::kUint32;
        property.value = p.at("value").get<std::uint32_t>();
        property.range = p.value("range", false);
    }
    return property;
}

std::uint16_t operationNamed(const std::string& name) {
    static const std::map<std::string, std::uint16_t> kNames{
        {"get_device_info", operation::kGetDeviceInfo},
        {"open_session", operation::kOpenSession},         {"get_storage_ids", operation::kGetStorageIds},
        {"get_object_handles", operation::kGetObjectHandles}, {"get_object_info", operation::kGetObjectInfo},
        {"get_partial_object", operation::kGetPartialObject},
    };
    const auto it = kNames.find(name);
    if (it == kNames.end()) throw ScenarioError("unknown operation '" + name + "'");
    return it->second;
}

HostileMode readHostile(const json& h) {
    HostileMode mode;
    if (h.contains("drop_at")) mode.dropAt = operationNamed(h.at("drop_at").get<std::string>());
    if (h.contains("stall_from")) mode.stallFrom = operationNamed(h.at("stall_from").get<std::string>());
    if (h.contains("drip_from")) mode.dripFrom = operationNamed(h.at("drip_from").get<std::string>());
    mode.dripMs = h.value("drip_ms", std::uint32_t{0});
    mode.partialExtra = h.value("partial_extra", std::uint32_t{0});
    mode.deviceInfoPadding = h.value("device_info_padding", std::uint64_t{0});
    constexpr std::uint64_t kMostPadding = 1ull << 30;
    if (mode.deviceInfoPadding > kMostPadding) throw ScenarioError("device_info_padding past 1 GiB");
    if (mode.partialExtra > (16u << 20)) throw ScenarioError("partial_extra past 16 MiB");
    return mode;
}

}  // namespace

bool isBodyFile(const std::string& path) {
    try {
        const json j = parseFile(path);
        return j.is_object() && j.contains("body");
    } catch (const ScenarioError&) {
        return false;
    }
}

EmulatedCamera loadBodyFile(const std::string& path, const std::string& fixturesDir) {
    const json file = parseFile(path);
    EmulatedCamera camera;
    try {
        const json& body = file.at("body");
        camera.eos = false;
        camera.manufacturer = body.at("manufacturer").get<std::string>();
        camera.model = body.at("model").get<std::string>();
        camera.deviceVersion = body.value("device_version", "1.00");
        camera.serialNumber = body.value("serial_number", "");
        camera.vendorExtension = body.value("vendor_extension", std::uint32_t{0});
        for (const auto& p : body.value("properties", json::array())) camera.properties.push_back(readProperty(p));
        if (body.contains("card")) readCard(body.at("card"), fixturesDir, camera);
        const std::string fault = body.value("partial_read_fault", "");
        if (fault == "short") camera.partialFault = PartialReadFault::Short;
        else if (fault == "drop") camera.partialFault = PartialReadFault::Drop;
        else if (fault == "one_byte") camera.partialFault = PartialReadFault::OneByte;
        else if (!fault.empty()) throw ScenarioError("unknown partial_read_fault '" + fault + "'");
        if (body.contains("hostile")) camera.hostile = readHostile(body.at("hostile"));
        for (const auto& e : body.value("events_after_set", json::array()))
            camera.eventAfterSet[static_cast<std::uint16_t>(std::stoul(e.at("property").get<std::string>(), nullptr, 16))] =
                static_cast<std::uint16_t>(std::stoul(e.at("event").get<std::string>(), nullptr, 16));
    } catch (const json::exception& e) {
        throw ScenarioError(path + ": " + e.what());
    }
    return camera;
}

}  // namespace frametick::ptpip
