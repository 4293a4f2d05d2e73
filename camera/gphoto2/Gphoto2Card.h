#pragma once
// The card of a camera libgphoto2 has open, through its file system calls: listings,
// file details and partial reads (PTP GetPartialObject). Nothing is written.

#include <functional>
#include <string>

#include <gphoto2/gphoto2-camera.h>
#include <gphoto2/gphoto2-context.h>

#include "camera/CameraCard.h"

namespace frametick::gphoto2 {

class Gphoto2Card final : public CameraCard {
public:
    // Each libgphoto2 call runs through `quietly`, which keeps its output off the terminal.
    using Quietly = std::function<int(const std::function<int()>&)>;
    Gphoto2Card(Camera* camera, GPContext* context, Quietly quietly)
        : camera_(camera), context_(context), quietly_(std::move(quietly)) {}

    std::optional<std::vector<std::string>> folders(const std::string& folder) override;
    std::optional<std::vector<std::string>> files(const std::string& folder) override;
    std::optional<CardFileInfo> fileInfo(const std::string& folder, const std::string& name) override;
    std::optional<std::size_t> read(const std::string& folder, const std::string& name, std::uint64_t offset,
                                    std::uint8_t* buffer, std::size_t size) override;
    std::string lastError() const override { return lastError_; }
    CardFailure lastFailure() const override { return lastFailure_; }

private:
    std::optional<std::vector<std::string>> list(const std::string& folder, bool wantFolders);
    bool failed(int result);

    Camera* camera_;
    GPContext* context_;
    Quietly quietly_;
    std::string lastError_;
    CardFailure lastFailure_ = CardFailure::kNoAnswer;
};

}  // namespace frametick::gphoto2
