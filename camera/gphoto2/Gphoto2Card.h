#pragma once
// The card of a camera libgphoto2 has open, through its file system calls: listings,
// file details and partial reads (PTP GetPartialObject). Nothing is written.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <gphoto2/gphoto2-camera.h>
#include <gphoto2/gphoto2-context.h>

#include "camera/CameraCard.h"
#include "camera/gphoto2/ptp2/frametick-ptp2.h"

namespace frametick::gphoto2 {

class Gphoto2Card final : public CameraCard {
public:
    // Each libgphoto2 call runs through `quietly`, which keeps its output off the terminal.
    using Quietly = std::function<int(const std::function<int()>&)>;
    // `port`: libgphoto2's, to tell a camera unplugged from one that stopped answering.
    Gphoto2Card(Camera* camera, GPContext* context, std::string port, Quietly quietly);

    std::optional<std::vector<std::string>> folders(const std::string& folder) override;
    std::optional<std::vector<std::string>> files(const std::string& folder) override;
    std::optional<CardFileInfo> fileInfo(const std::string& folder, const std::string& name) override;
    std::optional<std::size_t> read(const std::string& folder, const std::string& name, std::uint64_t offset,
                                    std::uint8_t* buffer, std::size_t size) override;
    // Asked of Frametick's ptp2 driver: libgphoto2's own listings never reach a loop.
    bool foldersLoop(const std::string& storage) override;
    std::string lastError() const override { return lastError_; }
    CardFailure lastFailure() const override { return lastFailure_; }

private:
    // Frametick's ptp2 driver's own calls, when the loaded driver is Frametick's.
    struct DriverCalls {
        std::shared_ptr<void> module;  // holds the driver loaded while its calls are kept
        frametick_ptp2_list_files_func listFiles = nullptr;
        frametick_ptp2_free_files_func freeFiles = nullptr;
        frametick_ptp2_folders_loop_func foldersLoop = nullptr;  // may be missing alone
    };
    static DriverCalls driverCalls(Camera* camera);

    std::optional<std::vector<std::string>> list(const std::string& folder, bool wantFolders);
    std::optional<std::vector<std::string>> listThroughDriver(const std::string& folder);
    bool failed(int result);

    Camera* camera_;
    GPContext* context_;
    std::string port_;
    Quietly quietly_;
    DriverCalls driver_;
    // The details of the files of the folder the driver listed last, by name.
    std::string listedFolder_;
    std::map<std::string, CardFileInfo> listed_;
    std::string lastError_;
    CardFailure lastFailure_ = CardFailure::kNoAnswer;
};

}  // namespace frametick::gphoto2
