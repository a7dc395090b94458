/*
 * Models the file system's folders lazily on QStandardItemModel. Each item keeps its path and name
 * as raw bytes in user roles, and a third role marks whether the item has been listed. The view's
 * hasChildren, canFetchMore and fetchMore list an item's sub-folders once, when it is first
 * opened. IndexOf walks an absolute path down from the "/" item, and FindChild lists each folder
 * on the way before searching its rows.
 */
#include "folder/folder_tree.h"

#include <QFile>
#include <QFileIconProvider>
#include <algorithm>
#include <vector>

#include "platform/directory.h"
#include "platform/file_status.h"

namespace {

// The path and name are stored as bytes apart from the display text, which decodeName may have
// altered. The listed flag reads false until fetchMore sets it.
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;
constexpr int kListedRole = Qt::UserRole + 3;

QString Shown(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

std::string Joined(const std::string& folder, const std::string& name) {
    // Avoids a double slash at the root: "/" with "usr" gives "/usr", and "/usr" with "bin" gives
    // "/usr/bin".
    return folder == "/" ? "/" + name : folder + "/" + name;
}

QStandardItem* ItemOf(const QStandardItemModel* model, const QModelIndex& index) {
    return index.isValid() ? model->itemFromIndex(index) : nullptr;
}

}  // namespace

CFolderTree::CFolderTree(QObject* parent) : QStandardItemModel(parent) {
    AddFolder(invisibleRootItem(), "/", "/");
}

QStandardItem* CFolderTree::AddFolder(QStandardItem* parent, const std::string& path, const std::string& name) {
    static const QIcon folderIcon = QFileIconProvider().icon(QFileIconProvider::Folder);
    auto* item = new QStandardItem(folderIcon, Shown(name));
    item->setEditable(false);
    item->setData(QByteArray::fromStdString(path), kPathRole);
    item->setData(QByteArray::fromStdString(name), kNameRole);
    parent->appendRow(item);
    return item;
}

std::string CFolderTree::PathOf(const QModelIndex& index) const {
    QStandardItem* item = ItemOf(this, index);
    return item ? item->data(kPathRole).toByteArray().toStdString() : std::string();
}

bool CFolderTree::hasChildren(const QModelIndex& parent) const {
    QStandardItem* item = ItemOf(this, parent);
    // Not listed yet: it may hold folders, and opening it finds out.
    if (item && !item->data(kListedRole).toBool()) return true;
    return QStandardItemModel::hasChildren(parent);
}

bool CFolderTree::canFetchMore(const QModelIndex& parent) const {
    QStandardItem* item = ItemOf(this, parent);
    return item && !item->data(kListedRole).toBool();
}

void CFolderTree::fetchMore(const QModelIndex& parent) {
    QStandardItem* item = ItemOf(this, parent);
    if (!item || item->data(kListedRole).toBool()) return;
    // Marked before listing, so a folder that cannot be listed is not tried again on every expand;
    // it then shows no children, since hasChildren falls through to the row count.
    item->setData(true, kListedRole);
    std::string path = PathOf(parent);
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDirectory(path, entries)) return;
    std::erase_if(entries, [](const platform::DirEntry& e) { return !e.isDirectory || e.hidden; });
    // The order follows the shown names under the user's locale, not the raw bytes.
    std::sort(entries.begin(), entries.end(), [](const platform::DirEntry& a, const platform::DirEntry& b) {
        return QString::localeAwareCompare(Shown(a.name), Shown(b.name)) < 0;
    });
    for (const platform::DirEntry& entry : entries) AddFolder(item, Joined(path, entry.name), entry.name);
}

QStandardItem* CFolderTree::FindChild(QStandardItem* parent, const std::string& name) {
    // Lists the parent first if needed so that all its rows exist before the search; if it is
    // already listed, this does nothing.
    fetchMore(parent->index());
    QByteArray wanted = QByteArray::fromStdString(name);
    for (int row = 0; row < parent->rowCount(); ++row) {
        // Bytes are compared, not display text, so two names that decode to the same replacement
        // characters stay distinct.
        if (parent->child(row)->data(kNameRole).toByteArray() == wanted) return parent->child(row);
    }
    // A hidden folder is not listed, but one asked for by its path is shown.
    std::string path = Joined(PathOf(parent->index()), name);
    return platform::DirectoryExists(path) ? AddFolder(parent, path, name) : nullptr;
}

QModelIndex CFolderTree::IndexOf(const std::string& path) {
    // A relative path has no item and gives an invalid index.
    if (path.empty() || path.front() != '/') return {};
    // Child 0 of the invisible root is the "/" item that the constructor adds.
    QStandardItem* item = invisibleRootItem()->child(0);
    std::size_t start = 1;
    while (item && start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(start, end - start);
        // ".." at "/" stays at "/", because a top-level item has no parent. For example, "/a/../b"
        // goes to a, back to /, then to b. Empty parts from "//" or a final '/' are skipped.
        if (name == "..") {
            if (item->parent()) item = item->parent();
        } else if (!name.empty() && name != ".") {
            // When there is no such folder, FindChild returns null, which ends the loop and gives
            // an invalid index.
            item = FindChild(item, name);
        }
        start = end + 1;
    }
    return item ? item->index() : QModelIndex();
}
