#pragma once
// The photos the main window works on: the current folder's or a search's,
// in list order, with the current position. A view mirrors every change.
#include <string>
#include <vector>

namespace folder {

struct PhotoEntry {
    std::string name;  // shown in the list: the path's file name part
    std::string path;
};

// What shows the list (the main window's list box).
class PhotoListView {
public:
    virtual ~PhotoListView() = default;
    virtual void OnListCleared() = 0;
    virtual void OnEntryAppended(const PhotoEntry& entry) = 0;
    // A whole list appended at once (a scan's, a sort's); one at a time unless
    // the view can do better.
    virtual void OnEntriesAppended(const PhotoEntry* entries, int count) {
        for (int i = 0; i < count; ++i) OnEntryAppended(entries[i]);
    }
    virtual void OnEntryRemoved(int index) = 0;
    virtual void OnEntryReplaced(int index, const PhotoEntry& entry) = 0;
    virtual void OnCurrentChanged(int index) = 0;
};

class PhotoList {
public:
    void SetView(PhotoListView* view) { m_view = view; }

    void Clear();
    void Append(const std::string& path);
    void AppendAll(std::vector<std::string>&& paths);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // -1 when nothing is selected.
    int GetCurrent() const { return m_current; }
    // An index outside the list selects nothing.
    void SetCurrent(int index);
    const std::string& GetPath(int index) const { return m_entries.at(index).path; }
    const std::string& GetName(int index) const { return m_entries.at(index).name; }
    void RemoveAt(int index);
    // Gives the entry a new path and name in place and makes it current.
    void ReplaceAt(int index, const std::string& path);
    // The entry with exactly this path (letter case counts), or -1.
    int FindPath(const std::string& path) const;

private:
    static PhotoEntry MakeEntry(std::string path);

    std::vector<PhotoEntry> m_entries;
    int m_current = -1;
    PhotoListView* m_view = nullptr;
};

}  // namespace folder
