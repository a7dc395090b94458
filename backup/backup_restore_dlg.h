#pragma once
// The batch backup and restore: every photo of a folder (and, when asked,
// of the folders below it) has its EXIF block backed up, and every stripped
// photo with a backup gets its block back without asking.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

#include "backup/backup_restore_report.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class CProgressDlg;
namespace folder { class ScanObserver; }

class CBackupRestoreDlg : public QDialog {
    Q_OBJECT
public:
    // What the dialog needs of the main window: its folder scan (with the
    // repair step at its end), the set of photos already offered for repair,
    // and the restore setting.
    struct Hooks {
        std::function<void(const std::string& folder, bool includeSubfolders, folder::ScanObserver& observer)> scan;
        std::function<void()> forgetOffered;
        std::string* restoreSetting = nullptr;
        std::function<std::uint32_t()> progressClock;  // empty: the system's
    };

    CBackupRestoreDlg(QWidget* parent, const std::string& folder, Hooks hooks);

    void ProcessFolder();
    bool IsBusy() const { return m_busy; }
    const backup::BackupRestoreCounts& Counts() const { return m_counts; }

    void reject() override;

private:
    class Observer;

    void ChooseFolder();
    void SetFolderText(const std::string& folder);
    void UpdateEnabling();
    void Report();

    Hooks m_hooks;
    QLineEdit* m_folder = nullptr;
    QCheckBox* m_subfolders = nullptr;
    QPushButton* m_process = nullptr;
    bool m_busy = false;
    bool m_cancelled = false;
    backup::BackupRestoreCounts m_counts;
    CProgressDlg* m_progress = nullptr;
};
