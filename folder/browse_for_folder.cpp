#include "folder/browse_for_folder.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/photo_app.h"
#include "platform/file_status.h"
#include "platform/prompts.h"

namespace {

// The file system model sorts a freshly listed folder shortly after listing it.
constexpr int kSettleMs = 150;

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::string WithSeparator(std::string folder) {
    if (folder.size() > 1 && folder.back() != '/') folder += '/';
    return folder;
}

std::string StartFolder() {
    CPhotoApp* app = CPhotoApp::Instance();
    std::string last = app ? app->Settings().m_strLastFolder : std::string();
    return !last.empty() && platform::DirectoryExists(last) ? last : ToPath(QDir::homePath());
}

}  // namespace

CFolderDialog::CFolderDialog(QWidget* owner, const std::string& title, bool withEditBox) : QDialog(owner) {
    setWindowTitle(tr("Browse for Folder"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QString::fromStdString(title), this);
    label->setWordWrap(true);
    layout->addWidget(label);

    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setRootPath(QDir::rootPath());
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("folderTree"));
    m_tree->setModel(m_model);
    m_tree->setHeaderHidden(true);
    for (int column = 1; column < m_model->columnCount(); ++column) m_tree->hideColumn(column);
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

    // The model lists and sorts folders in the background: bring the selection
    // into view again once they settle, or it ends up out of sight.
    auto keepInView = [this] {
        QTimer::singleShot(kSettleMs, this, [this] {
            m_tree->scrollTo(m_tree->currentIndex(), QAbstractItemView::PositionAtCenter);
        });
    };
    connect(m_model, &QFileSystemModel::directoryLoaded, this, keepInView);
    resize(420, 480);
    SelectFolder(StartFolder());
}

void CFolderDialog::SelectFolder(const std::string& folder) {
    std::string path = folder.size() > 1 && folder.back() == '/' ? folder.substr(0, folder.size() - 1) : folder;
    QModelIndex index = m_model->index(FromPath(path));
    if (!index.isValid()) return;
    m_tree->setCurrentIndex(index);
    m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    OnSelectionChanged();
}

void CFolderDialog::SetTypedText(const std::string& text) {
    if (m_edit) m_edit->setText(FromPath(text));
}

std::string CFolderDialog::SelectedFolder() const {
    QModelIndex index = m_tree->currentIndex();
    return index.isValid() ? ToPath(m_model->filePath(index)) : std::string();
}

void CFolderDialog::OnSelectionChanged() {
    std::string selected = SelectedFolder();
    m_ok->setEnabled(!selected.empty() || m_edit);
    if (m_edit) m_edit->setText(FromPath(selected));
}

void CFolderDialog::accept() {
    std::string folder = SelectedFolder();
    if (m_edit) {
        // A typed name that is not absolute is taken inside the selected folder.
        std::string typed = ToPath(m_edit->text().trimmed());
        if (!typed.empty() && typed.front() != '/') typed = WithSeparator(folder) + typed;
        if (typed.empty() || !platform::DirectoryExists(typed)) {
            platform::ShowMessage(this, "Please choose a valid folder.", "Invalid folder", platform::MsgButtons::Ok);
            return;
        }
        folder = ToPath(QDir::cleanPath(FromPath(typed)));
    }
    if (folder.empty()) return;
    m_chosen = WithSeparator(folder);
    QDialog::accept();
}

std::string BrowseForFolder(QWidget* owner, const std::string& title, bool withEditBox) {
    CFolderDialog dialog(owner, title, withEditBox);
    if (platform::Prompts().RunDialog(dialog) != QDialog::Accepted) return {};
    return dialog.ChosenFolder();
}
