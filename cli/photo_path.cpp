#include "cli/photo_path.h"

#include <filesystem>

#include "platform/path_parts.h"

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
    PhotoPath photo{given, {}, {}};
    platform::SplitPath(Absolute(given), &photo.folder, &photo.name);
    if (photo.name == "." || photo.name == "..") photo.name.clear();
    return photo;
}

std::string ResolveFolder(const std::string& given) {
    std::string folder = Absolute(given);
    // An empty name cannot be made absolute and stays empty; it stands for the root.
    return platform::FolderWithSeparator(folder.empty() ? "/" : std::move(folder));
}

}  // namespace cli
