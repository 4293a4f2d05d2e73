// runPhotoCommand for a build without libexiv2, and so without the photo reader.

#include <ostream>

#include "photobatch/PhotoCommand.h"

namespace frametick::app {

int runPhotoCommand(const PhotoOptions&, bool, std::ostream&, std::ostream& err, const PhotoObserver&) {
    err << "frametick-cli: this build reads no photos: it was built without libexiv2\n";
    return 2;
}

}  // namespace frametick::app
