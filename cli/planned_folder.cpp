#include "cli/planned_folder.h"

#include <algorithm>

#include "platform/file_status.h"

namespace cli {

namespace {

bool EqualLettersAside(const std::string& a, const std::string& b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

bool PlannedFolder::IsTaken(const PhotoPath& photo, const std::string& newName) const {
    std::string path = photo.folder + newName;
    if (m_taken.contains(path)) return true;
    if (m_freed.contains(path) || !platform::PathExists(path)) return false;
    // As the rename itself decides: only the photo under another spelling of
    // its name, on a volume that ignores letter case, may stand there.
    return !(EqualLettersAside(photo.name, newName) && platform::IsSameFile(path, photo.Full()));
}

void PlannedFolder::Move(const PhotoPath& photo, const std::string& newName) {
    m_taken.erase(photo.Full());
    m_freed.insert(photo.Full());
    m_taken.insert(photo.folder + newName);
    m_freed.erase(photo.folder + newName);
}

}  // namespace cli
