#include "cli/photo_path.h"

#include <filesystem>

namespace cli {

namespace {

// "./" and "a/../" would give the same folder another backup file name.
std::string Absolute(const std::string& given) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(given, error);
    return error ? given : absolute.lexically_normal().string();
}

}  // namespace

PhotoPath ResolvePhotoPath(const std::string& given) {
    std::string path = Absolute(given);
    std::size_t slash = path.rfind('/');
    PhotoPath photo{given, path.substr(0, slash + 1), path.substr(slash + 1)};
    if (photo.name == "." || photo.name == "..") photo.name.clear();
    return photo;
}

std::string ResolveFolder(const std::string& given) {
    std::string folder = Absolute(given);
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace cli
