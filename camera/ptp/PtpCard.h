#pragma once
// The card of an opened body through PTP's own object operations, laid out as the
// Linux reader's libgphoto2 lays it out, so that cardcount/ finds the same photo on
// both: "/" holds a folder "store_XXXXXXXX" per storage (its ID in hex), each holds
// the storage's top folders, and a folder's files are its objects that are not
// associations. Read-only: nothing here writes to the card.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Datasets.h"
#include "PtpBody.h"
#include "camera/CameraCard.h"

namespace frametick::ptp {

class PtpCard final : public CameraCard {
public:
    explicit PtpCard(PtpBody& body);

    std::optional<std::vector<std::string>> folders(const std::string& folder) override;
    std::optional<std::vector<std::string>> files(const std::string& folder) override;
    std::optional<CardFileInfo> fileInfo(const std::string& folder, const std::string& name) override;
    std::optional<std::size_t> read(const std::string& folder, const std::string& name, std::uint64_t offset,
                                    std::uint8_t* buffer, std::size_t size) override;
    bool foldersLoop(const std::string& storage) override;
    std::string lastError() const override { return lastError_; }
    CardFailure lastFailure() const override { return lastFailure_; }

private:
    struct Child {
        std::uint32_t handle = 0;
        ObjectInfo info;
    };
    struct Place {
        std::uint32_t storage = 0;
        std::uint32_t handle = 0;  // kRoot: the storage's top
    };
    // The folder at `path` ("/store_00010001/DCIM/100NIKON"); nullopt with the failure
    // set when it cannot be found.
    std::optional<Place> place(const std::string& path);
    // The objects directly inside a folder, with their details, listed once.
    const std::vector<Child>* children(const Place& folder);
    const Child* file(const std::string& folder, const std::string& name);
    std::nullopt_t failed();
    std::nullopt_t failed(CardFailure failure, std::string error);

    PtpBody& body_;
    std::map<std::uint64_t, std::vector<Child>> listed_;  // by storage and folder handle
    std::string lastError_;
    CardFailure lastFailure_ = CardFailure::kNoAnswer;
};

}  // namespace frametick::ptp
