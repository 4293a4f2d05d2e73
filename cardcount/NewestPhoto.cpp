#include "NewestPhoto.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <tuple>

namespace frametick::cardcount {
namespace {

constexpr std::array<std::string_view, 24> kPhotoExtensions{
    "jpg", "jpeg", "hif", "heic", "heif", "tif", "tiff", "dng", "nef", "nrw", "arw", "sr2",
    "srf", "pef", "cr2", "cr3", "raf", "orf", "rw2", "rwl", "srw", "3fr", "iiq", "x3f",
};
constexpr std::string_view kDcim = "dcim";  // compared without case

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A DCF folder's number (100-999 in its first three characters), or -1.
int folderNumber(const std::string& name) {
    if (name.size() < 3 || !std::all_of(name.begin(), name.begin() + 3, [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    const int n = std::stoi(name.substr(0, 3));
    return n >= 100 ? n : -1;
}

bool isJpeg(const std::string& name) {
    const std::string l = lower(name);
    return l.ends_with(".jpg") || l.ends_with(".jpeg");
}

std::string join(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

}  // namespace

bool isPhotoName(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string ext = lower(std::string_view(name).substr(dot + 1));
    return std::find(kPhotoExtensions.begin(), kPhotoExtensions.end(), ext) != kPhotoExtensions.end();
}

NewestPhotoSearch findNewestPhoto(CameraCard& card) {
    NewestPhotoSearch search;
    // A listing that fails says nothing of what the card holds: the search stops there,
    // so that a camera that stopped answering is never taken for an empty card.
    const auto failed = [&] {
        search.error = card.lastError();
        search.failure = card.lastFailure();
        search.photo.reset();
        return search;
    };
    // A body that answers it keeps no storage has no card; one that stops answering
    // may have one.
    const auto refused = [&] { return card.lastFailure() == CardFailure::kRefused; };
    const auto storages = card.folders("/");
    if (!storages) return refused() ? search : failed();
    // A storage that gives no photo may hide its folders in a ring: said rather than
    // taken for a missing or empty card.
    const auto noPhotoIn = [&](const std::string& storage) {
        if (card.foldersLoop(join("/", storage))) search.foldersLoop = true;
    };
    for (const auto& storage : *storages) {
        const auto top = card.folders(join("/", storage));
        if (!top && refused()) continue;
        if (!top) return failed();
        const auto dcimName = std::find_if(top->begin(), top->end(), [](const std::string& n) { return lower(n) == kDcim; });
        if (dcimName == top->end()) {
            noPhotoIn(storage);
            continue;
        }
        const std::string dcim = join(join("/", storage), *dcimName);
        search.cardFound = true;
        auto folders = card.folders(dcim);
        if (!folders) return failed();
        folders->erase(std::remove_if(folders->begin(), folders->end(), [](const auto& n) { return folderNumber(n) < 0; }),
                       folders->end());
        std::sort(folders->begin(), folders->end(), [](const auto& a, const auto& b) {
            return folderNumber(a) != folderNumber(b) ? folderNumber(a) > folderNumber(b) : a > b;
        });
        // The highest folder with a photo in it; a second card's may be newer, so each
        // storage gives its own.
        bool found = false;
        for (const auto& folderName : *folders) {
            const std::string folder = join(dcim, folderName);
            const auto names = card.files(folder);
            if (!names) return failed();
            std::optional<CardPhoto> newest;
            for (const auto& name : *names) {
                if (!isPhotoName(name)) continue;
                ++search.filesLooked;
                const auto info = card.fileInfo(folder, name);
                if (!info) return failed();
                const CardPhoto candidate{folder, name, *info};
                // Latest capture first; then the higher number; a JPEG of the same moment
                // before its raw twin, as its metadata lies at its start.
                const auto key = [](const CardPhoto& p) {
                    return std::make_tuple(p.info.captured, p.name.substr(0, p.name.rfind('.')), isJpeg(p.name));
                };
                if (!newest || key(candidate) > key(*newest)) newest = candidate;
            }
            if (newest) {
                if (!search.photo || newest->info.captured > search.photo->info.captured) search.photo = newest;
                found = true;
                break;
            }
        }
        if (!found) noPhotoIn(storage);
    }
    return search;
}

}  // namespace frametick::cardcount
