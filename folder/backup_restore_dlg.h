#pragma once
// The batch backup and restore: every photo of a folder (and, when asked,
// of the folders below it) has its EXIF block backed up, and every stripped
// photo with a backup gets its block back without asking.
#include <cstdint>
#include <functional>
#include <string>

#include "backup/backup_restore_report.h"
#include "folder/folder_task_dlg.h"

namespace folder {
class ScanObserver;
}

class CBackupRestoreDlg : public CFolderTaskDlg {
    Q_OBJECT
public:
    // What the dialog needs of the main window: its folder scan (with the
    // repair step at its end), the set of photos already offered for repair,
    // the restore setting, and the help pages.
    struct Hooks {
        std::function<void(const std::string& folder, bool includeSubfolders, folder::ScanObserver& observer)> scan;
        std::function<void()> forgetOffered;
        std::string* restoreSetting = nullptr;
        std::function<std::uint32_t()> progressClock;  // empty: the system's
        std::function<void(const std::string& topic)> showHelp;
    };

    CBackupRestoreDlg(QWidget* parent, const std::string& folder, Hooks hooks);

    void ProcessFolder();
    const backup::BackupRestoreCounts& Counts() const { return m_counts; }

private:
    class Observer;

    Hooks m_hooks;
    backup::BackupRestoreCounts m_counts;
};
