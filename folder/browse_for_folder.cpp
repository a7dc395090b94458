/*
 * Lets the user pick a folder from a tree model of the file system, optionally with an edit box
 * where a path can be typed. Construction builds the label, the tree, the optional box and the
 * buttons, then selects the last folder chosen or the home folder. Each change of the tree's
 * current item updates the OK button and refills the box. accept turns the box's text, or the
 * selection alone, into an absolute cleaned path that must exist, stores it with a trailing
 * separator, and only then closes. BrowseForFolder runs the dialog and returns that path, or an
 * empty string.
 */
#include "folder/browse_for_folder.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "app/current_settings.h"
#include "folder/folder_tree.h"
#include "platform/dialog_window.h"
#include "platform/file_status.h"
#include "platform/path_parts.h"
#include "platform/prompts.h"

namespace {

// Both conversions use Qt's local file-name encoding, so the bytes of a path map to and from the
// text shown.
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// An absolute path without repeated separators, "." and ".." parts, kept as
// bytes: what is not UTF-8 in it would not survive a trip through a QString.
std::string CleanPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        // find returns npos after the last separator; capping it at the size lets the last part
        // run to the end of the path.
        std::size_t end = std::min(path.find('/', start), path.size());
        std::string part = path.substr(start, end - start);
        // For example, "/a//b/./c/../d" splits into a, b and c, then ".." drops c and d is added,
        // giving "/a/b/d"; a ".." with nothing before it is dropped, so "/.." gives "/".
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string clean;
    for (const std::string& part : parts) clean += "/" + part;
    return clean.empty() ? "/" : clean;
}

std::string StartFolder() {
    const std::string& last = CurrentSettings().m_strLastFolder;
    // An empty last folder, or one that no longer exists, falls back to the home folder.
    return !last.empty() && platform::DirectoryExists(last) ? last : ToPath(QDir::homePath());
}

}  // namespace

CFolderDialog::CFolderDialog(QWidget* owner, const std::string& title, bool withEditBox) : QDialog(owner) {
    platform::MakeDialogWindow(this, owner);
    setWindowTitle(tr("Browse for Folder"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QString::fromStdString(title), this);
    label->setWordWrap(true);
    layout->addWidget(label);

    m_model = new CFolderTree(this);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("folderTree"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    layout->addWidget(m_tree, 1);

    if (withEditBox) {
        auto* editLabel = new QLabel(tr("Folder:"), this);
        m_edit = new QLineEdit(this);
        m_edit->setObjectName(QStringLiteral("folderEdit"));
        editLabel->setBuddy(m_edit);
        layout->addWidget(editLabel);
        layout->addWidget(m_edit);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &CFolderDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFolderDialog::reject);
    layout->addWidget(buttons);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CFolderDialog::OnSelectionChanged);
    resize(420, 480);
    // SelectFolder leaves the tree unselected when the model has no index for the folder.
    SelectFolder(StartFolder());
}

void CFolderDialog::SelectFolder(const std::string& folder) {
    QModelIndex index = m_model->IndexOf(folder);
    if (!index.isValid()) return;
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // Called directly because currentChanged fires only on a change, so the OK button and the box
    // are updated even when the index was already current.
    OnSelectionChanged();
}

void CFolderDialog::SetTypedText(const std::string& text) {
    if (m_edit) m_edit->setText(FromPath(text));
}

std::string CFolderDialog::SelectedFolder() const {
    QModelIndex index = m_tree->currentIndex();
    return index.isValid() ? m_model->PathOf(index) : std::string();
}

void CFolderDialog::OnSelectionChanged() {
    std::string selected = SelectedFolder();
    // With an edit box, OK stays enabled without a selection, since a typed absolute path can
    // stand on its own.
    m_ok->setEnabled(!selected.empty() || m_edit);
    if (!m_edit) return;
    // The text shown is recorded so that accept can tell whether the user edited the box.
    m_shownSelection = FromPath(selected);
    m_edit->setText(m_shownSelection);
}

void CFolderDialog::accept() {
    std::string folder = SelectedFolder();
    if (m_edit) {
        // A typed name that is not absolute is taken inside the selected folder.
        // The selection's own path as the box shows it stands for its bytes,
        // which the box may show with replacement characters.
        std::string typed =
            m_edit->text() == m_shownSelection ? folder : ToPath(m_edit->text().trimmed());
        // For example, with /home/u selected and "pics" typed, the path checked is /home/u/pics.
        if (!typed.empty() && typed.front() != '/') typed = platform::FolderWithSeparator(folder) + typed;
        // An empty or missing folder keeps the dialog open after the message.
        if (typed.empty() || !platform::DirectoryExists(typed)) {
            platform::ShowMessage(this, "Please choose a valid folder.", "Invalid folder", platform::MsgButtons::Ok);
            return;
        }
        // Cleaning removes "." and ".." parts and repeated separators from a typed path before it
        // is stored.
        folder = CleanPath(typed);
    }
    // Without an edit box and with no selection, OK leaves the dialog open.
    if (folder.empty()) return;
    m_chosen = platform::FolderWithSeparator(folder);
    QDialog::accept();
}

std::string BrowseForFolder(QWidget* owner, const std::string& title, bool withEditBox) {
    CFolderDialog dialog(owner, title, withEditBox);
    // Any result but Accepted, such as Cancel, gives an empty string.
    if (platform::Prompts().RunDialog(dialog) != QDialog::Accepted) return {};
    return dialog.ChosenFolder();
}
