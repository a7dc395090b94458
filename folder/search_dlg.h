#pragma once
// The search: a folder scan over the chosen folder (and its sub-folders)
// that keeps only the photos matching the criteria and lists them in place
// of what the main window's list held.
#include <cstdint>
#include <functional>
#include <string>

#include "folder/folder_task_dlg.h"
#include "folder/photo_search.h"

class QLineEdit;

namespace folder {
class ScanObserver;
}

// What the dialog shows again when it is next opened in this run.
struct SearchMemory {
    folder::SearchCriteria criteria;
    bool includeSubfolders = true;
};

class CSearchDlg : public CFolderTaskDlg {
    Q_OBJECT
public:
    // What the dialog needs of the main window: emptying its list (false:
    // the user chose to keep it, with the unsaved changes of its photo), its
    // folder scan (which lists what the observer accepts and returns the
    // count), and the help pages.
    struct Hooks {
        std::function<bool()> clearList;
        std::function<int(const std::string& folder, bool includeSubfolders, folder::ScanObserver& observer)> scan;
        std::function<std::uint32_t()> progressClock;  // empty: the system's
        std::function<void(const std::string& topic)> showHelp;
    };

    CSearchDlg(QWidget* parent, const std::string& folder, SearchMemory& memory, Hooks hooks);

    void SearchNow();

private:
    class Observer;

    QLineEdit* AddCriterion(const QString& label, int id, int y, const std::string& text);

    SearchMemory& m_memory;
    Hooks m_hooks;
    QLineEdit *m_fileName = nullptr, *m_keywords = nullptr, *m_caption = nullptr, *m_grade = nullptr;
    QCheckBox* m_needsWork = nullptr;
};
