#pragma once
// What a history that cannot be read throws, whichever engine keeps it.

#include <stdexcept>

namespace frametick::history {

// what() says why, in the engine's own words.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace frametick::history
