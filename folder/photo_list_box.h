#pragma once
// The main window's list box: one line per entry of the photo list, in list
// order, never sorted by itself. It shows the list itself, making a line's
// text only when the line is drawn: an item of its own for each of twenty
// thousand photos cost a start-up more than sorting them.
#include <QListView>

#include "folder/photo_list.h"

class PhotoListModel;

class PhotoFilesBox : public QListView {
    Q_OBJECT
public:
    explicit PhotoFilesBox(QWidget* parent = nullptr);

    int count() const;
    // -1 when no line is current.
    int currentRow() const;
    // Makes the line current and selects it alone; -1 clears both.
    void setCurrentRow(int row);
    QString text(int row) const;

    // The list whose entries the lines show; the box is told of every change
    // through the view below, after the list has made it.
    void Show(const folder::PhotoList* list);

signals:
    void currentRowChanged(int row);

private:
    friend class PhotoListBoxView;
    PhotoListModel* m_model;
};

class PhotoListBoxView : public folder::PhotoListView {
public:
    void Attach(PhotoFilesBox* box, const folder::PhotoList* list);

    void OnListCleared() override;
    void OnEntryAppended(const folder::PhotoEntry& entry) override;
    void OnEntriesAppended(const folder::PhotoEntry* entries, int count) override;
    void OnEntryRemoved(int index) override;
    void OnEntryReplaced(int index, const folder::PhotoEntry& entry) override;
    void OnCurrentChanged(int index) override;

private:
    PhotoFilesBox* m_box = nullptr;
};
