#pragma once
// The main window's list box as the view of the photo list: one line per
// entry, in list order, never sorted by itself.
#include "folder/photo_list.h"

class QListWidget;

class PhotoListBoxView : public folder::PhotoListView {
public:
    void Attach(QListWidget* box);

    void OnListCleared() override;
    void OnEntryAppended(const folder::PhotoEntry& entry) override;
    void OnEntriesAppended(const folder::PhotoEntry* entries, int count) override;
    void OnEntryRemoved(int index) override;
    void OnEntryReplaced(int index, const folder::PhotoEntry& entry) override;
    void OnCurrentChanged(int index) override;

private:
    QListWidget* m_box = nullptr;
};
