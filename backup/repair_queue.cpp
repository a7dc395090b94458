#include "backup/repair_queue.h"

#include "folder/split_path.h"
#include "platform/file_status.h"

namespace backup {

bool RepairQueue::QueueForRepair(const std::string& path, const metadata::ExifData& exif) {
    if (m_restoreSetting == "Never") return false;
    platform::FileStatus status;
    if (!platform::GetFileStatus(path, status)) return false;
    if (!m_offered.emplace(path, status.modified).second) return false;
    folder::ScannedPhoto photo;
    photo.path = path;
    folder::SplitPath(path, nullptr, &photo.name);
    photo.exif.CopyFrom(exif);
    m_photos.push_back(std::move(photo));
    return true;
}

}  // namespace backup
