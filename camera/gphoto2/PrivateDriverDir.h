#pragma once
// A temporary folder that holds nothing but a link to the one camera driver we use,
// so that libgphoto2 loads that driver alone instead of every driver it has (which
// costs most of its start-up). Removed again by the destructor.

#include <optional>
#include <string>

namespace frametick::gphoto2 {

class PrivateDriverDir {
public:
    // Links `driverDir`/`driverFile` into a new folder under $TMPDIR (or /tmp).
    // nullopt, with `error` saying why, when the driver is missing or the folder
    // cannot be made.
    static std::optional<PrivateDriverDir> create(const std::string& driverDir, const std::string& driverFile,
                                                  std::string& error);

    PrivateDriverDir(PrivateDriverDir&& other) noexcept;
    PrivateDriverDir& operator=(PrivateDriverDir&& other) noexcept;
    PrivateDriverDir(const PrivateDriverDir&) = delete;
    PrivateDriverDir& operator=(const PrivateDriverDir&) = delete;
    ~PrivateDriverDir();

    const std::string& path() const { return dir_; }

private:
    PrivateDriverDir(std::string dir, std::string link) : dir_(std::move(dir)), link_(std::move(link)) {}
    void remove() noexcept;

    std::string dir_;
    std::string link_;
};

// Where libgphoto2's port drivers are: $IOLIBS when set, as libgphoto2_port itself
// honours it; else the folder libgphoto2_port was built to look in.
std::string portDriverDir();

// Where Frametick's own ptp2 driver is (built from libgphoto2's source with reads
// bounded): $CAMLIBS when set, as libgphoto2 itself honours it; else, for a program
// run from its build tree, the driver built there; else the one installed beside
// the program.
std::string cameraDriverDir();

}  // namespace frametick::gphoto2
