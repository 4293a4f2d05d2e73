#pragma once
// libexiv2's view of one photo: its BasicIo over a FileSource, read-only, with the
// reading limits of ReadLimits.h. Where libexiv2 would map a file into memory, this
// reads it into a buffer of pages, all but the image data the structure points to
// (TiffImageData.h: those pages stay zeros, never touched), so a file cut short gives
// FileChanged, never a signal; and
// before libexiv2 sees a TIFF structure, its maker note's outsized entries are left
// out, and the entries no reading takes from libexiv2 kept aside (TiffGuard.h).

#include <exiv2/exiv2.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "photo/FileSource.h"
#include "photo/PageBuffer.h"
#include "photo/TiffGuard.h"

namespace frametick::photo {

class PhotoFileIo final : public Exiv2::BasicIo {
public:
    PhotoFileIo(std::unique_ptr<FileSource> source, std::string path);

    // What was left out of the metadata to keep within the limits, one sentence each.
    const std::vector<std::string>& cuts() const { return cuts_; }
    bool changedSinceOpen() { return source_->changedSinceOpen(); }
    // The maker notes shown to libexiv2 with only the entries it is to read.
    const std::vector<TrimmedMakerNote>& trimmedNotes() const { return trimmed_; }

    int open() override;
    int close() override;
    long write(const Exiv2::byte*, long) override { return 0; }
    long write(Exiv2::BasicIo&) override { return 0; }
    int putb(Exiv2::byte) override { return EOF; }
    Exiv2::DataBuf read(long count) override;
    long read(Exiv2::byte* buffer, long count) override;
    int getb() override;
    void transfer(Exiv2::BasicIo& source) override;
#if defined(_MSC_VER)
    int seek(int64_t offset, Position pos) override;
#else
    int seek(long offset, Position pos) override;
#endif
    Exiv2::byte* mmap(bool writeable = false) override;
    int munmap() override;
    long tell() const override;
    std::size_t size() const override;
    bool isopen() const override { return open_; }
    int error() const override { return 0; }
    bool eof() const override { return eof_; }
    std::string path() const override { return path_; }
#ifdef EXV_UNICODE_PATH
    std::wstring wpath() const override;
#endif

private:
    // Reads at the current position; counts the bytes against `budget`.
    std::size_t readHere(std::uint8_t* buffer, std::size_t count);
    void keepCuts(std::vector<std::string> cuts);
    // libexiv2 0.27 reads each box of an ISO base media file (HEIF, CR3) whole before
    // it looks inside, and of these kinds looks at no more than their first bytes
    // (a full box's version, a preview's size): it reads their sub-boxes, or the
    // XMP after a uuid, by themselves. Where `count` bytes from here are such a box's
    // contents, how many of them to read; the rest are given as zeros, unread (a CR3's
    // preview alone is a few hundred kilobytes, read twice).
    std::optional<std::size_t> usedHeadOfBox(std::size_t count);
    static constexpr std::size_t kBoxHeadBytes = 64;
    static constexpr const char* kBoxesReadForTheirHead[] = {"moov", "uuid", "PRVW", "THMB"};
    static constexpr char kFileTypeBox[] = "ftyp";
    std::optional<bool> bmff_;  // known once a large read asks

    std::unique_ptr<FileSource> source_;
    std::string path_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    bool open_ = false;
    bool eof_ = false;
    std::uint64_t bytesRead_ = 0;
    std::uint64_t bytesScanned_ = 0;
    static constexpr std::size_t kSmallRead = 4096;
    static constexpr std::size_t kFirstWindowBytes = 512;
    static constexpr std::size_t kWindowBytes = 64 * 1024;
    std::size_t windowBytes_ = kFirstWindowBytes;  // the next window's size
    std::vector<std::uint8_t> window_;  // read ahead for small reads
    std::uint64_t windowStart_ = 0;
    PageBuffer whole_;  // the file, while libexiv2 holds it "mapped"
    std::vector<std::string> cuts_;
    std::vector<TrimmedMakerNote> trimmed_;
};

}  // namespace frametick::photo
