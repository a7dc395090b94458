// The main window's folder: Browse for Folder, the scan with its progress
// window, the photo list box and the selection, the two orders of the View
// menu, and the start-up scan of the last folder.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <utility>

#include "app/current_settings.h"
#include "app/photo_app.h"
#include "editor/photo_edit_dlg.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "folder/browse_for_folder.h"
#include "folder/folder_scan.h"
#include "folder/photo_order.h"
#include "folder/progress_dlg.h"
#include "folder/search_dlg.h"
#include "platform/prompts.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

constexpr int kStartupDelayMs = 200;

// The main window's view of a scan: every photo is kept; each step shows
// its text in the progress window and lets the window's Cancel be seen.
class MainWindowScanObserver : public folder::ScanObserver {
public:
    explicit MainWindowScanObserver(CProgressDlg& progress) : m_progress(progress) {}
    void OnFolderListed(int files) override { m_total = files; }
    bool OnProgress(const std::string& text) override {
        m_progress.SetProgress(++m_done, m_total);
        m_progress.SetText(text);
        // Pending events are handled a hundred times a second: often enough
        // for Cancel and repainting, and a folder of thousands of unchanged
        // photos is not held up by as many rounds of event handling.
        std::uint32_t now = platform::TickCount();
        if (now - m_lastEvents >= kEventsEveryMs) {
            m_lastEvents = now;
            QCoreApplication::processEvents();
        }
        return m_progress.IsCancelled();
    }

private:
    static constexpr std::uint32_t kEventsEveryMs = 10;
    CProgressDlg& m_progress;
    std::uint32_t m_lastEvents = platform::TickCount() - kEventsEveryMs;
    int m_done = 0, m_total = 0;
};

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

const std::string& CPhotoEditDlg::RestoreSetting() { return CurrentSettings().m_strRestoreExif; }

void CPhotoEditDlg::InitFolderCommands() {
    m_photoListBox.Attach(m_list, &m_photos);
    m_photos.SetView(&m_photoListBox);
    connect(m_list, &PhotoFilesBox::currentRowChanged, this, [this](int row) {
        m_photos.SetCurrent(row);
        OnSelectPhoto();
    });

    auto* browse = new QAction(tr("Browse for &Folder..."), this);
    SetResourceId(browse, res::ID_BROWSE_FOLDER);
    browse->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    connect(browse, &QAction::triggered, this, &CPhotoEditDlg::OnBrowseFolder);
    if (auto* button = FindControl<QPushButton>(this, res::ID_BROWSE_FOLDER))
        connect(button, &QPushButton::clicked, this, &CPhotoEditDlg::OnBrowseFolder);
    QAction* exit = FindControl<QAction>(this, res::ID_APP_EXIT);
    if (auto* file = exit ? qobject_cast<QMenu*>(exit->parent()) : nullptr) {
        file->insertAction(exit, browse);
        file->insertSeparator(exit);
    } else {
        addAction(browse);
    }
    auto* search = new QAction(tr("Sea&rch..."), this);
    SetResourceId(search, res::ID_SEARCH);
    connect(search, &QAction::triggered, this, &CPhotoEditDlg::OnSearch);
    InsertFileCommand(search, res::ID_BROWSE_FOLDER);
    AddViewMenu();

    // Timer 0: once, shortly after the window opens.
    m_startupTimer = new QTimer(this);
    m_startupTimer->setSingleShot(true);
    // A coarse timer may fire up to a twentieth early or late.
    m_startupTimer->setTimerType(Qt::PreciseTimer);
    connect(m_startupTimer, &QTimer::timeout, this, [this] {
        if (isVisible()) StartWithLastFolder();
    });
    m_startupTimer->start(kStartupDelayMs);
}

void CPhotoEditDlg::AddViewMenu() {
    auto* view = new QMenu(tr("&View"), m_menu);
    m_sortByDate = view->addAction(tr("Sort Photos by Taken &Date"));
    m_sortByFileName = view->addAction(tr("Sort Photos by &File Name"));
    SetResourceId(m_sortByDate, res::ID_SORT_BY_DATE);
    SetResourceId(m_sortByFileName, res::ID_SORT_BY_FILE_NAME);
    // Check marks, not a radio group: the order in force decides which one shows.
    for (QAction* action : {m_sortByDate, m_sortByFileName}) action->setCheckable(true);
    connect(m_sortByDate, &QAction::triggered, this, [this] { ResortPhotoList(folder::kOrderByDate); });
    connect(m_sortByFileName, &QAction::triggered, this, [this] { ResortPhotoList(folder::kOrderByFileName); });
    QAction* helpItem = FindControl<QAction>(this, res::ID_HELP_CONTENTS);
    auto* help = helpItem ? qobject_cast<QMenu*>(helpItem->parent()) : nullptr;
    m_menu->insertMenu(help ? help->menuAction() : nullptr, view);
    UpdateSortChecks();
}

void CPhotoEditDlg::UpdateSortChecks() {
    bool byDate = CurrentSettings().m_nSortOrder == folder::kOrderByDate;
    m_sortByDate->setChecked(byDate);
    m_sortByFileName->setChecked(!byDate);
}

void CPhotoEditDlg::CancelStartup() { m_startupTimer->stop(); }

void CPhotoEditDlg::StartWithLastFolder() {
    ShowWelcome();
    std::string last = CurrentSettings().m_strLastFolder;
    if (!last.empty()) ScanFolderWithProgress(last);
    // Queued, so that the folder choice opens from the event loop, not from the timer.
    if (last.empty() || m_photos.GetCount() == 0)
        QMetaObject::invokeMethod(this, &CPhotoEditDlg::OnBrowseFolder, Qt::QueuedConnection);
}

void CPhotoEditDlg::OnBrowseFolder() {
    if (m_bScanning) return;
    std::string folder = BrowseForFolder(this, "Select a folder containing photos to work on.", false);
    // Asked before the list is replaced: Yes saves the photo in its own
    // folder, Cancel keeps the folder and the photo.
    if (folder.empty() || !QuerySaveChanges()) return;
    CurrentSettings().m_strLastFolder = folder;
    m_state.ForgetPrevious();
    if (CPhotoApp* app = CPhotoApp::Instance()) app->SaveSettings();
    m_folder->setText(FromPath(folder));
    ScanFolderWithProgress(folder);
}

void CPhotoEditDlg::OnSearch() {
    if (m_bScanning) return;
    CSearchDlg::Hooks hooks;
    hooks.clearList = [this] {
        // Asked while the photo is still listed, so that Yes saves it where it is.
        if (!QuerySaveChanges()) return false;
        ClearPhotoList();
        return true;
    };
    hooks.scan = [this](const std::string& folder, bool includeSubfolders, folder::ScanObserver& observer) {
        return ScanFolder(folder, includeSubfolders, false, observer);
    };
    hooks.showHelp = ShowHelpTopic;
    CSearchDlg dialog(this, CurrentSettings().m_strLastFolder, m_searchMemory, std::move(hooks));
    platform::Prompts().RunDialog(dialog);
    m_bScanCancelled = false;
    ShowListStatus();
    if (!m_aFieldOrder.empty()) FocusField(m_aFieldOrder.front());
}

void CPhotoEditDlg::ClearPhotoList() {
    m_photos.Clear();
    m_repairQueue.Clear();
    m_photo.Prefetcher().Clear();
}

int CPhotoEditDlg::ScanFolder(const std::string& folder, bool includeSubfolders, bool restoreStripped,
                              folder::ScanObserver& observer) {
    folder::ScanTarget target{m_photos, m_backups, m_repairQueue, CurrentSettings().m_nSortOrder, &m_listingAhead};
    // The walk owns the backup store: no re-check may start while it waits for events.
    bool wasScanning = std::exchange(m_bScanning, true);
    // The photo the user was on stays current when the list still holds it;
    // at start-up, the photo last worked on does.
    std::string place = m_strPath.empty() ? CurrentSettings().m_strLastPhoto : m_strPath;
    folder::ScanFolder(target, folder, includeSubfolders, restoreStripped, observer);
    repaint();
    if (restoreStripped && !m_repairQueue.IsEmpty()) RepairQueuedPhotos(&observer);
    m_bScanning = wasScanning;
    m_photos.SetCurrent(std::max(m_photos.FindPath(place), 0));
    OnSelectPhoto();
    ReportBackupFailures();
    return m_photos.GetCount();
}

void CPhotoEditDlg::ScanFolderWithProgress(const std::string& folder) {
    m_bScanning = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_statusLine->clear();
    m_statusLine->setToolTip({});
    {
        CProgressDlg progress(this);
        progress.SetCaption("Scanning directory...");
        setEnabled(false);
        repaint();
        ClearPhotoList();
        MainWindowScanObserver observer(progress);
        ScanFolder(folder, false, true, observer);
        repaint();
        setEnabled(true);
        progress.Finish();
        m_bScanCancelled = progress.IsCancelled();
    }
    ShowListStatus();
    // The first photo was selected while the window could take no focus.
    if (!m_aFieldOrder.empty()) FocusField(m_aFieldOrder.front());
    QApplication::restoreOverrideCursor();
    platform::RefreshPointerShape();
    m_bScanning = false;
}

// What the list holds, unless the line says something the user must know.
void CPhotoEditDlg::ShowListStatus() {
    if (!m_statusLine->toolTip().isEmpty()) return;
    int count = m_photos.GetCount();
    QString listed = count == 0 ? tr("No photos listed.") : count == 1 ? tr("1 photo listed.") : tr("%1 photos listed.").arg(count);
    // The note on the photo's copies matters more than the count, and the line holds one of them.
    if (!m_strCopiesNote.isEmpty()) listed = m_strCopiesNote;
    m_statusLine->setText(m_bScanCancelled ? tr("Scan cancelled. %1").arg(listed) : listed);
}

void CPhotoEditDlg::ResortPhotoList(int order) {
    // A click has already toggled the check mark; it is set from the order in force.
    if (CurrentSettings().m_nSortOrder == order || !QuerySaveChanges()) {
        UpdateSortChecks();
        return;
    }
    CurrentSettings().m_nSortOrder = order;
    UpdateSortChecks();
    if (m_photos.GetCount() == 0) return;
    m_nLastSelected = folder::ResortPhotoList(m_photos, m_backups, order);
}
