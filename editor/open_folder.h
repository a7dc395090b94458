#pragma once
// The folder the main window works in: the list of its photos shown in the
// list box, the folder's backup, the photos waiting for their EXIF block to be
// written back, the scan, and the commands on the folder and on every listed
// photo at once. The photo being edited stays the window's; the folder reaches
// it through the hooks the window gives.
#include <QObject>
#include <QString>
#include <functional>
#include <set>
#include <string>

#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "folder/listing_ahead.h"
#include "folder/photo_list.h"
#include "folder/photo_list_box.h"
#include "folder/search_dlg.h"

namespace folder { class ScanObserver; }
class QAction;
class QLabel;
class QLineEdit;
class QTimer;
class QWidget;

class COpenFolder : public QObject {
    Q_OBJECT
public:
    // The window's controls the folder shows itself in.
    struct Controls {
        QWidget* window = nullptr;
        PhotoFilesBox* list = nullptr;
        QLineEdit* folderBox = nullptr;
        QLabel* statusLine = nullptr;
    };
    // What the folder asks of the photo being edited.
    struct Hooks {
        std::function<bool()> leavePhoto;             // asks about unsaved changes; false: stay
        std::function<void()> dropEdits;              // forgets them unasked: the photo goes
        std::function<void()> selectPhoto;            // the list's current photo changed
        std::function<std::string()> currentPath;     // empty when no photo is shown
        std::function<void(bool always)> reloadPhoto; // read again: always, or when its file changed
        std::function<void()> listCleared;
        std::function<void()> folderChosen;           // a new folder: nothing is copied forward into it
        std::function<void()> focusFirstField;
        std::function<void()> showWelcome;
    };
    // The commands the window's menus hold for the folder.
    struct Commands {
        QAction* browse = nullptr;
        QAction* search = nullptr;
        QAction* backupRestore = nullptr;
        QAction* copyPhotos = nullptr;
        QAction* movePhotos = nullptr;
        QAction* deletePhotos = nullptr;
        QAction* sortByDate = nullptr;
        QAction* sortByFileName = nullptr;
    };

    // Starts reading the last folder's backup and listing it, so that the
    // start-up scan finds both ready.
    explicit COpenFolder(Hooks hooks);
    // Shows the list in the controls, takes the commands and starts the
    // start-up timer.
    void Attach(const Controls& controls, const Commands& commands);

    folder::PhotoList& Photos() { return m_photos; }
    backup::BackupStore& Backups() { return m_backups; }
    // The row whose photo the form shows, kept while the user is asked
    // whether to leave it.
    int ShownRow() const { return m_nShownRow; }
    void SetShownRow(int row) { m_nShownRow = row; }

    int ScanFolder(const std::string& folder, bool includeSubfolders, bool restoreStripped,
                   folder::ScanObserver& observer);
    void ScanFolderWithProgress(const std::string& folder);
    void ClearPhotoList();
    void OnBrowseFolder();
    // Opens the folder at `path`, or the folder of the photo at `path` with
    // that photo current, as Browse would; false when the user stays where
    // they are or the path is neither.
    bool OpenPath(const std::string& path);
    // For a caller that opens the folder itself: no welcome, no start-up scan.
    void CancelStartup();
    void OnSearch();
    void ResortPhotoList(int order);

    bool RepairQueuedPhotos(folder::ScanObserver* observer);
    // The look at the listed photos each time the window comes back to the user.
    void RecheckListedPhotos();
    void OnBackupRestore();

    void OnCopyPhotos() { TransferListedPhotos(true); }
    void OnMovePhotos() { TransferListedPhotos(false); }
    void OnDeletePhotos();
    // The current photo left through the window's own Delete.
    void RemoveCurrent();

    // The status line: what the list holds, unless it says something the user must know.
    void ShowListStatus();
    void SetCopiesNote(const QString& note) { m_strCopiesNote = note; }
    void ReportBackupFailures();

private:
    void StartWithLastFolder();
    bool OpenChosenFolder(const std::string& folder, const std::string& photo);
    void UpdateSortChecks();
    bool AskToRepair();
    bool RunRepairStep(folder::ScanObserver* observer);
    void TransferListedPhotos(bool copy);
    void AfterPhotosLeft();

    Hooks m_hooks;
    Controls m_controls;
    Commands m_commands;
    folder::PhotoList m_photos;
    PhotoListBoxView m_photoListBox;
    backup::BackupStore m_backups;
    folder::ListingAhead m_listingAhead;  // the last folder's, while the window opens
    backup::RepairQueue m_repairQueue;
    SearchMemory m_searchMemory;
    int m_nShownRow = -1;
    bool m_bScanning = false;
    bool m_bScanCancelled = false;
    bool m_bRepairing = false;
    QTimer* m_startupTimer = nullptr;
    std::set<std::string> m_warnedFolders;  // folders whose unsaved backup the user was told of
    QString m_strCopiesNote;                // the current photo's copies of its fields differed
    std::string m_strWantedPhoto;           // the photo the next scan makes current
};
