#include "folder/photo_list_box.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QSignalBlocker>

// The lines of the box: as many as the box has been told of, each the file
// name of the list's entry at that place.
class PhotoListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void Show(const folder::PhotoList* list) {
        beginResetModel();
        m_list = list;
        m_rows = list ? list->GetCount() : 0;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!m_list || role != Qt::DisplayRole || index.row() < 0 || index.row() >= m_rows) return {};
        return Text(index.row());
    }
    // File names are the file system's bytes; what is not UTF-8 shows as replacement characters.
    QString Text(int row) const {
        const std::string& name = m_list->GetName(row);
        return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }

    void Cleared() { Show(m_list); }
    void Appended(int count) {
        if (count <= 0) return;
        beginInsertRows({}, m_rows, m_rows + count - 1);
        m_rows += count;
        endInsertRows();
    }
    void Removed(int row) {
        beginRemoveRows({}, row, row);
        --m_rows;
        endRemoveRows();
    }
    void Replaced(int row) { emit dataChanged(index(row), index(row), {Qt::DisplayRole}); }

private:
    const folder::PhotoList* m_list = nullptr;
    int m_rows = 0;
};

PhotoFilesBox::PhotoFilesBox(QWidget* parent) : QListView(parent), m_model(new PhotoListModel(this)) {
    setModel(m_model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line in one font: measuring each of 20,000 names for
    // its row's size costs more than the rest of a re-scan. The scroll range
    // still reaches the end of the longest name.
    setUniformItemSizes(true);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { emit currentRowChanged(current.isValid() ? current.row() : -1); });
}

int PhotoFilesBox::count() const { return m_model->rowCount(); }

int PhotoFilesBox::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void PhotoFilesBox::setCurrentRow(int row) {
    QModelIndex index = m_model->index(row);
    if (!index.isValid()) {
        selectionModel()->clear();
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

QString PhotoFilesBox::text(int row) const { return row >= 0 && row < count() ? m_model->Text(row) : QString(); }

void PhotoFilesBox::Show(const folder::PhotoList* list) { m_model->Show(list); }

// Every change made here comes from the list itself; the box's signals are
// kept for the user's own selections.
void PhotoListBoxView::Attach(PhotoFilesBox* box, const folder::PhotoList* list) {
    m_box = box;
    m_box->Show(list);
}

void PhotoListBoxView::OnListCleared() {
    if (!m_box) return;
    QSignalBlocker block(m_box);
    m_box->m_model->Cleared();
}

void PhotoListBoxView::OnEntryAppended(const folder::PhotoEntry&) {
    if (!m_box) return;
    QSignalBlocker block(m_box);
    m_box->m_model->Appended(1);
}

// One insertion for the whole list: the box lays its rows out once.
void PhotoListBoxView::OnEntriesAppended(const folder::PhotoEntry*, int count) {
    if (!m_box) return;
    QSignalBlocker block(m_box);
    m_box->m_model->Appended(count);
}

void PhotoListBoxView::OnEntryRemoved(int index) {
    if (!m_box) return;
    QSignalBlocker block(m_box);
    m_box->m_model->Removed(index);
}

void PhotoListBoxView::OnEntryReplaced(int index, const folder::PhotoEntry&) {
    if (!m_box) return;
    m_box->m_model->Replaced(index);
}

void PhotoListBoxView::OnCurrentChanged(int index) {
    if (!m_box) return;
    QSignalBlocker block(m_box);
    m_box->setCurrentRow(index);
}
