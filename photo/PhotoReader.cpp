// Reads a photo's metadata through libexiv2 and its count through our decoders.

#include <exiv2/exiv2.hpp>

#include <exception>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <limits>
#include <new>
#include <optional>
#include <vector>
#include <string_view>

#include "photo/AdobeMakerNote.h"
#include "photo/BmffMakerNote.h"
#include "photo/CountDispatch.h"
#include "photo/Cr3Metadata.h"
#include "photo/ExifFields.h"
#include "photo/FileSource.h"
#include "photo/MakerNoteDirectory.h"
#include "photo/PhotoFileIo.h"
#include "photo/PhotoReading.h"
#include "photo/ReadLimits.h"
#include "photo/TiffGuard.h"
#include "photo/Utf8Text.h"
#include "photo/makernotes/BodySerial.h"

namespace frametick::photo {
namespace {

// The XMP toolkit inside libexiv2 keeps shared state: parsing XMP on several threads
// at once needs the lock it is given at its start (without one, a photo's XMP was
// now and then read as empty while others were read beside it).
std::mutex xmpMutex;
// Photos read their metadata side by side; an XMP sidecar reads its own alone.
std::shared_mutex metadataReading;
void lockXmp(void* mutex, bool lock) {
    if (lock)
        static_cast<std::mutex*>(mutex)->lock();
    else
        static_cast<std::mutex*>(mutex)->unlock();
}

// libexiv2 writes its warnings to stderr unless told otherwise; a reader of photos
// must never write to the user's terminal, so its messages go nowhere. The settings
// and the XMP toolkit's start are not safe against other threads: once, before any
// reading, they let photos be read on several threads at once.
void silenceLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::LogMsg::setHandler(nullptr);
        Exiv2::enableBMFF(true);  // HEIF: off unless asked for
        Exiv2::XmpParser::initialize(lockXmp, &xmpMutex);
    });
}

std::string joinSources(const DecodedCounts& counts) {
    std::string source = counts.total ? counts.total->source : std::string{};
    if (counts.mechanical && counts.mechanical->source != source)
        source += (source.empty() ? "" : " and ") + counts.mechanical->source;
    return source;
}

// A maker note's bytes as the file holds them, with what its offsets count from.
struct RawMakerNote {
    std::vector<std::uint8_t> bytes;
    std::uint64_t offsetInTiff = 0;
    std::optional<bool> littleEndian;
};

std::vector<std::uint8_t> valueBytes(const Exiv2::Exifdatum& datum) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(datum.size()));
    datum.copy(bytes.data(), Exiv2::invalidByteOrder);  // undefined bytes: copied as held
    return bytes;
}

// EXIF's MakerNote tag; or, in Pentax DNG and PEF files, the DNGPrivateData tag that
// libexiv2 reads as the maker note; or the original maker note that Adobe's DNG
// converter keeps in DNGPrivateData; or a CR3's CMT3 box.
// `trimmed`: the notes libexiv2 was shown with only the entries it is to read.
std::optional<RawMakerNote> findMakerNote(const Exiv2::ExifData& exif, const CanonMetadataBoxes* canon,
                                          const std::vector<TrimmedMakerNote>& trimmed) {
    if (canon != nullptr)
        if (const auto note = makerNoteOfTiff(canon->cmt3))
            return RawMakerNote{{note->directory.begin(), note->directory.end()}, note->offsetInTiff, note->littleEndian};
    const auto offset = exif.findKey(Exiv2::ExifKey("Exif.MakerNote.Offset"));
    const auto order = exif.findKey(Exiv2::ExifKey("Exif.MakerNote.ByteOrder"));
    auto parsedBy = [&](std::vector<std::uint8_t> bytes) {
        RawMakerNote note{std::move(bytes), 0, std::nullopt};
        if (offset != exif.end() && offset->count() > 0) note.offsetInTiff = static_cast<std::uint64_t>(offset->toLong());
        if (order != exif.end() && (order->toString() == "II" || order->toString() == "MM"))
            note.littleEndian = order->toString() == "II";
        return note;
    };
    if (const auto note = exif.findKey(Exiv2::ExifKey("Exif.Photo.MakerNote")); note != exif.end() && note->size() > 0) {
        std::vector<std::uint8_t> bytes = valueBytes(*note);
        restoreTrimmedNote(bytes, trimmed);
        restoreHiddenArrays(bytes);  // as the file holds them
        return parsedBy(std::move(bytes));
    }
    const auto priv = exif.findKey(Exiv2::ExifKey("Exif.Image.DNGPrivateData"));
    if (priv == exif.end() || priv->size() == 0) return std::nullopt;
    std::vector<std::uint8_t> bytes = valueBytes(*priv);
    restoreTrimmedNote(bytes, trimmed);
    if (const auto kept = adobeMakerNote(bytes))
        return RawMakerNote{{kept->bytes.begin(), kept->bytes.end()}, kept->originalOffset, kept->littleEndian};
    if (offset != exif.end()) return parsedBy(std::move(bytes));
    return std::nullopt;
}

// Sony's ILCE-7M2 (firmware 1.21) writes a maker-note directory whose first entry has no valid type.
constexpr std::string_view kModelWithInvalidFirstEntry = "ILCE-7M2";

std::string hexTag(std::uint16_t tag) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "0x";
    for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(tag >> shift) & 0xf];
    return text;
}

constexpr std::string_view kCrwType = "image/x-canon-crw";
constexpr std::string_view kEosBodies = "EOS";

// The file types some layouts depend on, by libexiv2's MIME type.
std::string fileTypeOf(const std::string& mimeType) {
    if (mimeType == "image/jpeg") return "JPEG";
    if (mimeType == "image/x-canon-cr3") return "CR3";
    return {};
}

// The body's serial as XMP records it: the EXIF namespace's, else Adobe's older one.
// By key text: an XmpKey is checked against the namespaces libexiv2 knows, and may throw.
std::string xmpSerial(const Exiv2::XmpData& xmp) {
    for (std::string_view key : {"Xmp.exifEX.BodySerialNumber", "Xmp.aux.SerialNumber"})
        for (const Exiv2::Xmpdatum& datum : xmp)
            if (datum.key() == key)
                if (auto text = cleanText(datum.toString()); !text.empty()) return text;
    return {};
}

// What readCounts found of the maker note beyond the counts.
enum class MakerNoteState { Read, Damaged };

MakerNoteState readCounts(const Exiv2::ExifData& exif, const CanonMetadataBoxes* canon, const std::string& fileType,
                          const std::vector<TrimmedMakerNote>& trimmed, PhotoReading& reading) {
    const std::optional<RawMakerNote> raw = findMakerNote(exif, canon, trimmed);
    if (!raw) {
        reading.note = "The photo has no maker note, so it tells no shutter count.";
        return MakerNoteState::Read;
    }
    // Olympus and OM System bodies count nothing in their photos, but keep the serial
    // where libexiv2 does not always look.
    if (reading.serialNumber.empty())
        if (auto serial = olympusEquipmentSerial(raw->bytes, raw->offsetInTiff, raw->littleEndian.value_or(true)))
            reading.serialNumber = std::move(*serial);
    const MakerDecoder decoder = decoderFor(reading.make);
    if (!decoder.decode) {
        // A make too long to be a maker's name (a damaged file's) is not repeated here.
        constexpr std::size_t kLongestMakerName = 64;
        const bool named = !reading.make.empty() && reading.make.size() <= kLongestMakerName;
        reading.note = "Frametick reads no shutter count from " + (named ? reading.make : "this maker") + "'s photos.";
        return MakerNoteState::Read;
    }
    if (!decoder.accepts(raw->bytes)) {
        reading.note = "The maker note is not in " + std::string(decoder.maker) + "'s format, so it tells no shutter count.";
        return MakerNoteState::Read;
    }

    MakerNoteEntries entries = readMakerNoteEntries(raw->bytes, raw->offsetInTiff, raw->littleEndian);
    const std::vector<std::uint16_t> ambiguous = entries.ambiguous;
    if (!entries.failure.empty()) {
        reading.note = entries.failure;
        return MakerNoteState::Read;
    }
    // As ExifTool does, a directory whose very first entry is invalid is taken for a
    // damaged one, except from the one body known to write such an entry.
    if (entries.firstEntryInvalid && reading.model != kModelWithInvalidFirstEntry) {
        reading.note = "The maker note's directory is damaged: its first entry has no valid type.";
        return MakerNoteState::Damaged;
    }
    const MakerNote note{reading.make, reading.model, entries.littleEndian, std::move(entries.tags), fileType};
    // libexiv2 reads no maker note that a DNG converter moved: its serial is read here.
    if (reading.serialNumber.empty())
        if (auto serial = makerNoteSerial(note, decoder.maker)) reading.serialNumber = std::move(*serial);
    const DecodedCounts counts = decoder.decode(note);
    if (counts.total) {
        reading.shutterCount = counts.total->value;
        if (counts.total->kind == CountKind::MechanicalOnly) reading.mechanicalShutterCount = counts.total->value;
    }
    if (counts.mechanical) reading.mechanicalShutterCount = counts.mechanical->value;
    if (counts.total || counts.mechanical) {
        reading.countSource = joinSources(counts);
        return MakerNoteState::Read;
    }
    if (counts.imageCount) {
        reading.imageCount = counts.imageCount->value;
        reading.countSource = counts.imageCount->source;
        reading.note = kImageCountNote;
        return MakerNoteState::Read;
    }
    if (!ambiguous.empty()) {
        reading.note = "The maker note holds its tag " + hexTag(ambiguous.front()) +
                       " twice with different values, so no count read from it can be trusted.";
        return MakerNoteState::Read;
    }
    reading.note = !counts.failure.empty()
                       ? counts.failure
                       : "The " + std::string(decoder.maker) + " maker note of this model holds no shutter count.";
    return MakerNoteState::Read;
}

void readImage(Exiv2::Image& image, const PhotoFileIo& io, PhotoReading& reading) {
    const std::optional<CanonMetadataBoxes> canon = canonBoxesOf(image);
    Exiv2::ExifData fromBoxes;
    const Exiv2::ExifData* read = &image.exifData();
    try {
        // An XMP sidecar is read alone: while other threads' photos register the XMP
        // namespaces they meet, a sidecar's packet was now and then read as empty,
        // although the toolkit was started with its lock. Sidecars are few, so the
        // other photos still read side by side.
        if (image.imageType() == Exiv2::ImageType::xmp) {
            const std::unique_lock alone(metadataReading);
            image.readMetadata();
        } else {
            const std::shared_lock together(metadataReading);
            image.readMetadata();
        }
    } catch (const Exiv2::AnyError& error) {
        // libexiv2 refuses a whole CR3 for a fault anywhere in its boxes; where
        // Canon's metadata boxes are sound, they are all a reading needs.
        if (!canon || error.code() != Exiv2::kerCorruptedMetadata) throw;
        fromBoxes = exifOfCanonBoxes(*canon);
        if (fromBoxes.empty()) throw;
        read = &fromBoxes;
    }
    const Exiv2::ExifData& exif = *read;
    if (exif.empty()) {
        reading.note = "The image holds no EXIF metadata, so it tells no shutter count.";
        reading.serialNumber = xmpSerial(image.xmpData());
        return;
    }
    const bool serialFromMakerNote = fillFields(exif, reading);
    const MakerNoteState makerNote = readCounts(exif, canon ? &*canon : nullptr, fileTypeOf(image.mimeType()), io.trimmedNotes(), reading);
    // A damaged maker note gives nothing, its serial neither (as ExifTool reads it).
    if (makerNote == MakerNoteState::Damaged && serialFromMakerNote) reading.serialNumber.clear();
    // libexiv2 reads a CRW's CIFF record 0x180b as Canon's serial; only EOS bodies keep
    // their serial there (a PowerShot keeps another number).
    if (image.mimeType() == kCrwType && serialFromMakerNote && reading.model.find(kEosBodies) == std::string::npos)
        reading.serialNumber.clear();
    // Some files (a HEIC that a phone's or a computer's converter wrote) keep the serial
    // only in XMP.
    if (reading.serialNumber.empty()) reading.serialNumber = xmpSerial(image.xmpData());
}

std::string firstLetterLower(std::string text) {
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n')) text.pop_back();
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' && !(text.size() > 1 && text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

PhotoReading failedReading(const std::string& name) {
    PhotoReading reading;
    reading.file = name;
    return reading;
}

constexpr char kNotAPhoto[] = "The file is not a photo: its format is not one Frametick reads.";

void addSentence(std::string& note, const std::string& sentence) {
    if (!note.empty()) note += ' ';
    note += sentence;
}

// Each text cut to kMaxTextBytes at a character's start; the note names what was cut.
void boundTexts(PhotoReading& reading) {
    struct Text {
        const char* name;
        std::string PhotoReading::*member;
    };
    static constexpr Text kTexts[] = {
        {"make", &PhotoReading::make},
        {"model", &PhotoReading::model},
        {"serial number", &PhotoReading::serialNumber},
        {"firmware version", &PhotoReading::firmwareVersion},
        {"owner's name", &PhotoReading::ownerName},
        {"artist's name", &PhotoReading::artistName},
        {"copyright", &PhotoReading::copyright},
    };
    for (const auto& text : kTexts) {
        std::string& value = reading.*text.member;
        if (value.size() <= kMaxTextBytes) continue;
        value.resize(utf8CutPoint(value, kMaxTextBytes));  // not inside a character
        addSentence(reading.note, std::string("The ") + text.name + " is longer than " +
                                      std::to_string(kMaxTextBytes / 1024) + " KiB, so it was cut.");
    }
}

// Runs one reading over `owned`; whatever libexiv2 throws becomes the reading's note.
PhotoReading guarded(const std::string& name, std::unique_ptr<PhotoFileIo> owned) {
    silenceLibrary();
    PhotoReading reading = failedReading(name);
    PhotoFileIo& io = *owned;  // owned by the image once it is opened
    bool opened = false;
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(Exiv2::BasicIo::AutoPtr(owned.release()));
        opened = image.get() != nullptr;
        if (!opened) {
            reading.note = kNotAPhoto;
            return reading;
        }
        readImage(*image, io, reading);
        // What was read of a file that changed meanwhile may mix two files' bytes.
        if (io.changedSinceOpen()) throw FileChanged();
        boundTexts(reading);
        for (const auto& cut : io.cuts()) addSentence(reading.note, cut);
    } catch (const FileChanged& changed) {
        reading = failedReading(name);
        reading.note = changed.what();
    } catch (const ReadLimitExceeded& limit) {
        reading = failedReading(name);
        reading.note = limit.what();
    } catch (const Exiv2::AnyError& error) {
        reading = failedReading(name);
        const int code = error.code();
        if (code == Exiv2::kerDataSourceOpenFailed || code == Exiv2::kerFileOpenFailed)
            reading.note = "The file cannot be opened.";
        else if (!opened)  // the format checks gave up on the bytes (some throw on short files)
            reading.note = kNotAPhoto;
        else
            reading.note = "The photo's metadata cannot be read: " + firstLetterLower(error.what()) + ".";
    } catch (const std::bad_alloc&) {
        reading = failedReading(name);
        reading.note = "The photo's metadata cannot be read: it asks for more memory than there is.";
    } catch (const std::exception& error) {
        reading = failedReading(name);
        reading.note = "The photo's metadata cannot be read: " + firstLetterLower(error.what()) + ".";
    } catch (...) {
        reading = failedReading(name);
        reading.note = "The photo's metadata cannot be read.";
    }
    return reading;
}

}  // namespace

PhotoReading readPhoto(const std::string& path) {
    // Through a file reader of our own: given a path, libexiv2 would also fetch http,
    // https and ftp addresses, read standard input for "-" and decode data: URIs; and
    // it would map raw files into memory, where a file cut short meanwhile is a signal.
    OpenedFile opened = openFileSource(path);
    if (!opened.file) {
        PhotoReading reading = failedReading(path);
        reading.note = opened.failure == OpenFailure::NotRegular ? kNotRegularFile : "The file cannot be opened.";
        return reading;
    }
    return guarded(path, std::make_unique<PhotoFileIo>(std::move(opened.file), path));
}

PhotoReading readPhotoData(const std::uint8_t* data, std::size_t size, const std::string& name) {
    if (data == nullptr || size == 0) {
        PhotoReading reading = failedReading(name);
        reading.note = kNotAPhoto;
        return reading;
    }
    return guarded(name, std::make_unique<PhotoFileIo>(memorySource(data, size), name));
}

}  // namespace frametick::photo
