#pragma once
// Photos waiting for their EXIF block to be written back: stripped photos
// with a backed-up block, and photos whose fields sit in older places. Each
// photo is offered once per modification time for the whole run.
#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "folder/scanned_photo.h"

namespace backup {

class RepairQueue {
public:
    // The restore setting ("Always", "Never", "Ask", ...) is read at each
    // call; the text must outlive the queue.
    explicit RepairQueue(const std::string& restoreSetting) : m_restoreSetting(restoreSetting) {}

    // False when the setting is "Never", the file's status cannot be read,
    // or this path with this modification time was offered before.
    bool QueueForRepair(const std::string& path, const metadata::ExifData& exif);

    const std::vector<folder::ScannedPhoto>& Photos() const { return m_photos; }
    bool IsEmpty() const { return m_photos.empty(); }
    void Clear() { m_photos.clear(); }
    // Empties the queue into the caller's hands.
    std::vector<folder::ScannedPhoto> TakePhotos() { return std::exchange(m_photos, {}); }
    // Lets every photo be offered again (the batch backup and restore does this).
    void ForgetOffered() { m_offered.clear(); }

private:
    const std::string& m_restoreSetting;
    std::vector<folder::ScannedPhoto> m_photos;
    std::set<std::pair<std::string, std::time_t>> m_offered;  // OfferedForRepair
};

}  // namespace backup
