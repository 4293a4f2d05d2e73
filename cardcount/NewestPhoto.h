#pragma once
// The newest photo on a camera's card, found by looking at as few files as the card's
// layout allows: cameras number their DCIM folders upwards ("100NIKON", "101NIKON"),
// so only the highest folder that holds a photo is listed, and within it the file
// with the latest capture time wins.

#include <optional>
#include <string>

#include "camera/CameraCard.h"

namespace frametick::cardcount {

struct CardPhoto {
    std::string folder;  // as the card names it ("/store_00010001/DCIM/100NIKON")
    std::string name;
    CardFileInfo info;
};

struct NewestPhotoSearch {
    std::optional<CardPhoto> photo;
    bool cardFound = false;      // a storage with a DCIM folder
    bool foldersLoop = false;    // a storage without a photo whose folders lie inside each other
    std::string error;           // the card could not be listed: why (may be empty)
    std::optional<CardFailure> failure;  // set when the card could not be listed
    std::size_t filesLooked = 0; // files whose details were asked for
};

NewestPhotoSearch findNewestPhoto(CameraCard& card);

// A name a camera gives its photos (JPEG, HEIF, TIFF and the makers' raw formats).
bool isPhotoName(const std::string& name);

}  // namespace frametick::cardcount
