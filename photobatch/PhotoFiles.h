#pragma once
// The files a --photo run reads: each named file, and every file under each named
// folder. This is where the command-line reader touches the file system; the photo
// reader itself only reads the one file it is given.

#include <string>
#include <vector>

namespace frametick::app {

struct PhotoFile {
    std::string path;
    // False for a named device, pipe or socket: reading one could block for ever,
    // so it is reported, not opened.
    bool regular = true;
    // Set for a name found in a folder that is not read (a pipe, a device, a link that
    // cannot be followed): the sentence its line shows.
    std::string note;
};

struct PhotoFiles {
    std::vector<PhotoFile> files;      // in reading order
    std::vector<std::string> missing;  // named paths that do not exist
    std::vector<std::string> skipped;  // what could not be walked, one plain sentence each
};

// Files keep the order they were named in; a folder gives its files, found
// recursively, in sorted path order (a folder's contents before the names that sort
// after it). Links to folders are not followed, so a loop of links cannot trap the walk.
// A pipe, device or socket in a folder, or a link that leads nowhere or round in a
// loop, is listed with its note, never opened.
PhotoFiles listPhotoFiles(const std::vector<std::string>& paths);

}  // namespace frametick::app
