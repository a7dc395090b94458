#pragma once
// The file system's folders as a tree for the folder choice. Every folder
// keeps its path as the bytes the file system gives, so that one whose name is
// not UTF-8 is chosen as it is; its name shows with replacement characters.
// A folder is listed when first opened; hidden folders are left out.
#include <QStandardItemModel>
#include <string>

class CFolderTree : public QStandardItemModel {
    Q_OBJECT
public:
    explicit CFolderTree(QObject* parent = nullptr);

    // The item of an absolute folder path (with or without its final '/'),
    // listing the folders on the way; invalid when there is no such folder.
    QModelIndex IndexOf(const std::string& path);
    // The folder's path without a final '/'; the root is "/".
    std::string PathOf(const QModelIndex& index) const;

    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    QStandardItem* AddFolder(QStandardItem* parent, const std::string& path, const std::string& name);
    QStandardItem* FindChild(QStandardItem* parent, const std::string& name);
};
