#pragma once
// Which row of the rated-life table a body is: from the product name a camera
// reports over USB ("Canon EOS 5D Mark III", "ILCE-7M3") or from a photo's make and
// model ("NIKON CORPORATION" + "NIKON D850"). Names are compared exactly once case,
// white space and a leading maker's name are set aside: an "EOS 5D" is not an
// "EOS 5D Mark III", and no near name is taken for another.

#include <string>
#include <string_view>

#include "RatedLife.h"

namespace frametick::wear {

// nullptr when no row is that body. An empty make says nothing of the maker; a make
// the table does not know matches no row.
const RatedLife* findRatedLife(std::string_view make, std::string_view model);

inline const RatedLife* findRatedLifeByProductName(std::string_view productName) {
    return findRatedLife({}, productName);
}

// The maker a make or a model's first word names ("NIKON CORPORATION" -> "Nikon"),
// empty when it names none.
std::string_view makerNamed(std::string_view makeOrWord);

// What a model is compared by: upper case, without white space, without a leading
// maker's name. "Canon EOS 5D Mark III" -> "EOS5DMARKIII".
std::string modelKey(std::string_view model);

}  // namespace frametick::wear
