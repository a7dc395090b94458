#pragma once
// A photo named on the command line, as the rest of the program names it:
// an absolute folder ending with '/' (the folder's backup file is named after
// that text) and the file name within it.
#include <string>

namespace cli {

struct PhotoPath {
    std::string given;   // as the user typed it: errors name the photo so
    std::string folder;  // absolute, ends with '/'
    std::string name;    // empty when the path names a folder
    std::string Full() const { return folder + name; }
};

PhotoPath ResolvePhotoPath(const std::string& given);

// The folder absolute and ending with '/', written as the folder scan writes it.
std::string ResolveFolder(const std::string& given);

}  // namespace cli
