#include "backup/repair_queue.h"

#include <algorithm>

#include "platform/file_status.h"
#include "platform/path_parts.h"

namespace backup {

bool HoldsNoExifBlock(const metadata::ExifData& read) {
    // Fields merged from older homes set needsRewrite, and are all photo
    // fields; a block of the photo's own has a pointer entry or a camera's
    // tag besides them but in the rarest case, which at worst offers a repair
    // the user may decline.
    if (read.IsEmpty()) return true;
    if (!read.needsRewrite) return false;
    return std::all_of(read.Entries().begin(), read.Entries().end(), [](const metadata::ExifEntry& entry) {
        return metadata::IsPhotoFieldEntry(entry.directory, entry.tag);
    });
}

bool LostItsBlock(const metadata::ExifData& read, const metadata::ExifData& backedUp) {
    if (backedUp.IsEmpty() || !HoldsNoExifBlock(read)) return false;
    // Pointer entries come with any built block, and say nothing of its content.
    return std::any_of(backedUp.Entries().begin(), backedUp.Entries().end(), [&](const metadata::ExifEntry& entry) {
        return !metadata::IsPointerTag(entry.tag) && !read.Find(entry.directory, entry.tag);
    });
}

namespace {

std::string FolderOf(const std::string& path) {
    std::string folder;
    platform::SplitPath(path, &folder, nullptr);
    return folder;
}

}  // namespace

std::vector<std::string> RepairQueue::ListedNames() const {
    std::string first = m_photos.empty() ? std::string() : FolderOf(m_photos.front().path);
    bool oneFolder = std::all_of(m_photos.begin(), m_photos.end(),
                                 [&](const metadata::ScannedPhoto& photo) { return FolderOf(photo.path) == first; });
    std::vector<std::string> names;
    names.reserve(m_photos.size());
    for (const metadata::ScannedPhoto& photo : m_photos) names.push_back(oneFolder ? photo.name : photo.path);
    return names;
}

bool RepairQueue::QueueForRepair(const std::string& path, const metadata::ExifData& exif) {
    if (m_restoreSetting == "Never") return false;
    platform::FileStatus status;
    if (!platform::GetFileStatus(path, status)) return false;
    if (!m_offered.emplace(path, status.modified).second) return false;
    metadata::ScannedPhoto photo;
    photo.path = path;
    platform::SplitPath(path, nullptr, &photo.name);
    photo.exif.CopyFrom(exif);
    m_photos.push_back(std::move(photo));
    return true;
}

}  // namespace backup
