/*
 * Keeps the ordered photo entries and the current index, and reports each change to the attached
 * view when there is one. The current index is either -1 or a valid row, and removals shift it so
 * that it stays on the same photo.
 */
#include "folder/photo_list.h"

#include "platform/path_parts.h"

namespace folder {

PhotoEntry PhotoList::MakeEntry(std::string path) {
    PhotoEntry entry;
    entry.path = std::move(path);
    platform::SplitPath(entry.path, nullptr, &entry.name);
    return entry;
}

void PhotoList::Clear() {
    m_entries.clear();
    m_current = -1;
    if (m_view) m_view->OnListCleared();
}

void PhotoList::Append(const std::string& path) {
    m_entries.push_back(MakeEntry(path));
    if (m_view) m_view->OnEntryAppended(m_entries.back());
}

void PhotoList::AppendAll(std::vector<std::string>&& paths) {
    std::size_t first = m_entries.size();
    // One reserve and one view notification serve the whole batch. The paths are moved out, so the
    // caller's strings are left moved-from.
    m_entries.reserve(first + paths.size());
    for (std::string& path : paths) m_entries.push_back(MakeEntry(std::move(path)));
    if (m_view && !paths.empty())
        m_view->OnEntriesAppended(m_entries.data() + first, static_cast<int>(paths.size()));
}

void PhotoList::SetCurrent(int index) {
    // Any index out of range, including -1, clears the current photo; the view is told even when
    // nothing changed.
    m_current = index >= 0 && index < GetCount() ? index : -1;
    if (m_view) m_view->OnCurrentChanged(m_current);
}

void PhotoList::RemoveAt(int index) {
    if (index < 0 || index >= GetCount()) return;
    m_entries.erase(m_entries.begin() + index);
    // With current 5, removing row 2 gives 4, and removing row 5 gives -1.
    if (m_current == index) m_current = -1;
    else if (m_current > index) --m_current;
    if (m_view) m_view->OnEntryRemoved(index);
}

void PhotoList::ReplaceAt(int index, const std::string& path) {
    if (index < 0 || index >= GetCount()) return;
    m_entries[index] = MakeEntry(path);
    if (m_view) m_view->OnEntryReplaced(index, m_entries[index]);
    // The replaced row becomes the current one.
    SetCurrent(index);
}

int PhotoList::FindPath(const std::string& path) const {
    // A linear search for an exact string match, returning the first match.
    for (int i = 0; i < GetCount(); ++i)
        if (m_entries[i].path == path) return i;
    return -1;
}

}  // namespace folder
