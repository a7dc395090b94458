#include "folder/photo_list_box.h"

#include <QListWidget>
#include <QSignalBlocker>
#include <QStringList>

namespace {

// File names are the file system's bytes; what is not UTF-8 shows as replacement characters.
QString DisplayName(const std::string& name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

// Every change made here comes from the list itself; the box's signals are
// kept for the user's own selections.
void PhotoListBoxView::Attach(QListWidget* box) {
    m_box = box;
    m_box->setSelectionMode(QAbstractItemView::SingleSelection);
    m_box->setSortingEnabled(false);
    // Every row is one line in one font: measuring each of 20,000 names for
    // its row's size costs more than the rest of a re-scan. The scroll range
    // still reaches the end of the longest name.
    m_box->setUniformItemSizes(true);
}

void PhotoListBoxView::OnListCleared() {
    if (!m_box) return;
    QSignalBlocker block(m_box);
    m_box->clear();
}

void PhotoListBoxView::OnEntryAppended(const folder::PhotoEntry& entry) {
    if (!m_box) return;
    QSignalBlocker block(m_box);
    m_box->addItem(DisplayName(entry.name));
}

// One insertion for the whole list: the box lays its rows out once.
void PhotoListBoxView::OnEntriesAppended(const folder::PhotoEntry* entries, int count) {
    if (!m_box) return;
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) names.append(DisplayName(entries[i].name));
    QSignalBlocker block(m_box);
    m_box->addItems(names);
}

void PhotoListBoxView::OnEntryRemoved(int index) {
    if (!m_box) return;
    QSignalBlocker block(m_box);
    delete m_box->takeItem(index);
}

void PhotoListBoxView::OnEntryReplaced(int index, const folder::PhotoEntry& entry) {
    if (!m_box) return;
    if (QListWidgetItem* item = m_box->item(index)) item->setText(DisplayName(entry.name));
}

void PhotoListBoxView::OnCurrentChanged(int index) {
    if (!m_box) return;
    QSignalBlocker block(m_box);
    m_box->setCurrentRow(index);
    if (index < 0) m_box->clearSelection();
}
