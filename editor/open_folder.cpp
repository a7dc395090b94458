// The open folder: Browse for Folder, the scan with its progress window,
// the photo list box and the selection, the two orders of the View menu, and
// the start-up scan of the last folder.
#include "editor/open_folder.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <utility>

#include "app/current_settings.h"
#include "app/photo_app.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "folder/browse_for_folder.h"
#include "folder/folder_scan.h"
#include "folder/photo_order.h"
#include "folder/progress_dlg.h"
#include "folder/search_dlg.h"
#include "platform/file_status.h"
#include "platform/path_parts.h"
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

COpenFolder::COpenFolder(Hooks hooks)
    : m_hooks(std::move(hooks)), m_repairQueue(CurrentSettings().m_strRestoreExif) {
    // The last folder is scanned as soon as the window is up; its backup
    // file is read and the folder listed meanwhile. Not while the Welcome box
    // would wait for the user first: the listing would be out of date.
    const AppSettings& settings = CurrentSettings();
    m_backups.Preload(settings.m_strLastFolder);
    if (!settings.m_strLastFolder.empty() && !settings.m_bShowWelcome) m_listingAhead.Start(settings.m_strLastFolder);
}

void COpenFolder::Attach(const Controls& controls, const Commands& commands) {
    m_controls = controls;
    m_commands = commands;
    m_photoListBox.Attach(controls.list, &m_photos);
    m_photos.SetView(&m_photoListBox);
    connect(controls.list, &PhotoFilesBox::currentRowChanged, this, [this](int row) {
        m_photos.SetCurrent(row);
        m_hooks.selectPhoto();
    });
    connect(commands.browse, &QAction::triggered, this, &COpenFolder::OnBrowseFolder);
    connect(commands.search, &QAction::triggered, this, &COpenFolder::OnSearch);
    connect(commands.backupRestore, &QAction::triggered, this, &COpenFolder::OnBackupRestore);
    connect(commands.copyPhotos, &QAction::triggered, this, &COpenFolder::OnCopyPhotos);
    connect(commands.movePhotos, &QAction::triggered, this, &COpenFolder::OnMovePhotos);
    connect(commands.deletePhotos, &QAction::triggered, this, &COpenFolder::OnDeletePhotos);
    connect(commands.sortByDate, &QAction::triggered, this, [this] { ResortPhotoList(folder::kOrderByDate); });
    connect(commands.sortByFileName, &QAction::triggered, this, [this] { ResortPhotoList(folder::kOrderByFileName); });
    UpdateSortChecks();

    // Once, shortly after the window opens.
    m_startupTimer = new QTimer(this);
    m_startupTimer->setSingleShot(true);
    // A coarse timer may fire up to a twentieth early or late.
    m_startupTimer->setTimerType(Qt::PreciseTimer);
    connect(m_startupTimer, &QTimer::timeout, this, [this] {
        if (m_controls.window->isVisible()) StartWithLastFolder();
    });
    m_startupTimer->start(kStartupDelayMs);
}

void COpenFolder::UpdateSortChecks() {
    bool byDate = CurrentSettings().m_nSortOrder == folder::kOrderByDate;
    m_commands.sortByDate->setChecked(byDate);
    m_commands.sortByFileName->setChecked(!byDate);
}

void COpenFolder::CancelStartup() { m_startupTimer->stop(); }

void COpenFolder::StartWithLastFolder() {
    // The Welcome box may keep the user a while: the listing would be out of date.
    if (CurrentSettings().m_bShowWelcome) m_listingAhead.Drop();
    m_hooks.showWelcome();
    std::string last = CurrentSettings().m_strLastFolder;
    if (!last.empty()) ScanFolderWithProgress(last);
    // Queued, so that the folder choice opens from the event loop, not from the timer.
    if (last.empty() || m_photos.GetCount() == 0)
        QMetaObject::invokeMethod(this, &COpenFolder::OnBrowseFolder, Qt::QueuedConnection);
}

void COpenFolder::OnBrowseFolder() {
    if (m_bScanning) return;
    std::string folder = BrowseForFolder(m_controls.window, "Select a folder containing photos to work on.", false);
    if (!folder.empty()) OpenChosenFolder(folder, {});
}

bool COpenFolder::OpenPath(const std::string& path) {
    if (m_bScanning || path.empty()) return false;
    if (platform::DirectoryExists(path)) return OpenChosenFolder(path.ends_with('/') ? path : path + "/", {});
    std::string folder;
    platform::SplitPath(path, &folder, nullptr);
    if (!platform::PathExists(path) || folder.empty()) return false;
    return OpenChosenFolder(folder, path);
}

bool COpenFolder::OpenChosenFolder(const std::string& folder, const std::string& photo) {
    // Asked before the list is replaced: Yes saves the photo in its own
    // folder, Cancel keeps the folder and the photo.
    if (!m_hooks.leavePhoto()) return false;
    CurrentSettings().m_strLastFolder = folder;
    m_hooks.folderChosen();
    if (CPhotoApp* app = CPhotoApp::Instance()) app->SaveSettings();
    m_controls.folderBox->setText(FromPath(folder));
    m_strWantedPhoto = photo;
    ScanFolderWithProgress(folder);
    return true;
}

void COpenFolder::OnSearch() {
    if (m_bScanning) return;
    CSearchDlg::Hooks hooks;
    hooks.clearList = [this] {
        // Asked while the photo is still listed, so that Yes saves it where it is.
        if (!m_hooks.leavePhoto()) return false;
        ClearPhotoList();
        return true;
    };
    hooks.scan = [this](const std::string& folder, bool includeSubfolders, folder::ScanObserver& observer) {
        return ScanFolder(folder, includeSubfolders, false, observer);
    };
    hooks.showHelp = ShowHelpTopic;
    CSearchDlg dialog(m_controls.window, CurrentSettings().m_strLastFolder, m_searchMemory, std::move(hooks));
    platform::Prompts().RunDialog(dialog);
    m_bScanCancelled = false;
    ShowListStatus();
    m_hooks.focusFirstField();
}

void COpenFolder::ClearPhotoList() {
    m_photos.Clear();
    m_repairQueue.Clear();
    m_hooks.listCleared();
}

int COpenFolder::ScanFolder(const std::string& folder, bool includeSubfolders, bool restoreStripped,
                            folder::ScanObserver& observer) {
    folder::ScanTarget target{m_photos, m_backups, m_repairQueue, CurrentSettings().m_nSortOrder, &m_listingAhead};
    // The walk owns the backup store: no re-check may start while it waits for events.
    bool wasScanning = std::exchange(m_bScanning, true);
    // The photo the user was on stays current when the list still holds it;
    // at start-up, the photo last worked on does.
    std::string place = std::exchange(m_strWantedPhoto, {});
    if (place.empty()) place = m_hooks.currentPath();
    if (place.empty()) place = CurrentSettings().m_strLastPhoto;
    folder::ScanFolder(target, folder, includeSubfolders, restoreStripped, observer);
    m_controls.window->repaint();
    if (restoreStripped && !m_repairQueue.IsEmpty()) RepairQueuedPhotos(&observer);
    m_bScanning = wasScanning;
    m_photos.SetCurrent(std::max(m_photos.FindPath(place), 0));
    m_hooks.selectPhoto();
    ReportBackupFailures();
    return m_photos.GetCount();
}

void COpenFolder::ScanFolderWithProgress(const std::string& folder) {
    m_bScanning = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_controls.statusLine->clear();
    m_controls.statusLine->setToolTip({});
    {
        QWidget* window = m_controls.window;
        CProgressDlg progress(window);
        progress.SetCaption("Scanning directory...");
        window->setEnabled(false);
        window->repaint();
        ClearPhotoList();
        MainWindowScanObserver observer(progress);
        ScanFolder(folder, false, true, observer);
        window->repaint();
        window->setEnabled(true);
        progress.Finish();
        m_bScanCancelled = progress.IsCancelled();
    }
    ShowListStatus();
    // The first photo was selected while the window could take no focus.
    m_hooks.focusFirstField();
    QApplication::restoreOverrideCursor();
    platform::RefreshPointerShape();
    m_bScanning = false;
}

void COpenFolder::ShowListStatus() {
    QLabel* line = m_controls.statusLine;
    if (!line->toolTip().isEmpty()) return;
    int count = m_photos.GetCount();
    QString listed = count == 0 ? tr("No photos listed.") : count == 1 ? tr("1 photo listed.") : tr("%1 photos listed.").arg(count);
    // The note on the photo's copies matters more than the count, and the line holds one of them.
    if (!m_strCopiesNote.isEmpty()) listed = m_strCopiesNote;
    line->setText(m_bScanCancelled ? tr("Scan cancelled. %1").arg(listed) : listed);
}

void COpenFolder::ResortPhotoList(int order) {
    // A click has already toggled the check mark; it is set from the order in force.
    if (CurrentSettings().m_nSortOrder == order || !m_hooks.leavePhoto()) {
        UpdateSortChecks();
        return;
    }
    CurrentSettings().m_nSortOrder = order;
    UpdateSortChecks();
    if (m_photos.GetCount() == 0) return;
    m_nShownRow = folder::ResortPhotoList(m_photos, m_backups, order);
}

// The current photo went to the trash through the window's Delete.
void COpenFolder::RemoveCurrent() {
    int index = m_photos.GetCurrent();
    m_backups.Remove(m_photos.GetPath(index));
    m_backups.SaveIfDirty();
    m_photos.RemoveAt(index);
    ShowListStatus();
    m_photos.SetCurrent(std::min(index, m_photos.GetCount() - 1));
    m_nShownRow = m_photos.GetCurrent();
}
