#pragma once
// What the command-line reader prints of the photos it read: one block or one JSON
// line per photo, then (plain output only) a summary per body.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "photo/PhotoReading.h"
#include "wear/Wear.h"

namespace frametick::app {

// The members of one photo's JSON line, in order: file, make, model, serial_number,
// firmware_version, owner_name, artist_name, copyright, date_taken (or null),
// shutter_count (or null), mechanical_shutter_count (or null), image_count (or null),
// rated_shutter_life (or
// null), wear_percent (or null), count_source (or null), count_taken (the date taken
// when there is a count, else null), note (null when a count was read and nothing was
// left out), source ("photo"): the form every reading shares (docs/reading.schema.json).
// After `file`, `file_hex` (the name's bytes as lower-case hex) where the name is not
// UTF-8. Further members may be appended by the caller.
nlohmann::ordered_json photoJson(const photo::PhotoReading& reading);

// One line of JSON; bytes that are not UTF-8 are replaced, so the line always parses;
// DEL and the C1 controls are escaped like the other controls.
std::string jsonLine(const nlohmann::ordered_json& object);

// The body as a person names it: the model, with the maker's name in front when the
// model does not already start with it ("SONY ILCE-7M3", "NIKON D850").
std::string productName(std::string_view make, std::string_view model);

// The count a photo is known by: the total, else the mechanical count (never an image count).
std::optional<std::uint64_t> shownCount(const photo::PhotoReading& reading);

// The body's wear against its rated life, by the photo's make and model. Ratings
// cover the mechanical shutter: where the maker counts it apart, that count is the one
// set against the rating.
wear::Wear photoWear(const photo::PhotoReading& reading);

// The photo's plain block: the file, the seven labelled fields as the window shows a
// camera's, then the date taken, where the count came from, and the note.
std::string plainPhotoReport(const photo::PhotoReading& reading);

// Text from a file made safe for a terminal: control characters and bytes that are
// not UTF-8 become U+FFFD, so a photo's texts cannot move the cursor or recolour it;
// bidirectional controls (ui/CharacterClasses.h, the marks among them) are shown
// escaped ("\u202e"), so a name cannot read as another.
std::string printable(std::string_view text);

// Photos grouped by body (product name and serial number), in the order bodies first
// appear. A file that names no body (not a photo, no metadata) is left out.
class BodySummary {
public:
    void add(const photo::PhotoReading& reading);
    bool empty() const { return bodies_.empty(); }
    // One line per body: photos read, the highest count and the date of that photo.
    std::string plain() const;

private:
    struct Body {
        std::string product;
        std::string serial;
        std::size_t photos = 0;
        std::optional<std::uint64_t> highest;
        std::optional<std::string> highestTaken;
        std::optional<std::uint64_t> highestImageCount;
    };
    std::vector<Body> bodies_;
};

}  // namespace frametick::app
