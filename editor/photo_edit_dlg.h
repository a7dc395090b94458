#pragma once
// The main window: the folder, the list of its photos and the fields of the
// selected photo.
#include <QDialog>
#include <QKeySequence>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "imaging/jpeg_decoder.h"
#include "preview/photo_prefetch.h"
#include "preview/preview_dlg.h"
#include "editor/auto_name.h"
#include "editor/editing_state.h"
#include "editor/photo_display.h"
#include "editor/photo_commands.h"
#include "editor/photo_form.h"
#include "editor/open_folder.h"
#include "editor/window_placement.h"
#include "folder/photo_list_box.h"

namespace folder { class ScanObserver; }
class QAction;
class QTimer;
class QLineEdit;
class QLabel;
class QMenuBar;
class QMenu;
class QKeyEvent;
class CToolTipControl;

class CPhotoEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPhotoEditDlg(QWidget* parent = nullptr);
    ~CPhotoEditDlg() override;

    PhotoFilesBox* PhotoListBox() const { return m_list; }
    QLineEdit* FolderBox() const { return m_folder; }

    // The current photo shown in the preview (photo_loading.cpp).
    bool LoadCurrentPhoto(bool newPhoto);
    void ClearCurrentPhoto();
    // Makes the photo at `path` the current one and loads it.
    bool ShowPhoto(const std::string& path);
    // The fields and their exchange with the editing state (photo_form.cpp).
    CPhotoForm& Form() { return m_form; }

    CPreviewDlg* Preview() const { return m_preview.get(); }
    const editor::EditingState& State() const { return m_state; }
    // The decoded photo, its display image and the photos decoded ahead (photo_loading.cpp).
    editor::PhotoDisplay& Display() { return m_photo; }
    // Where the window opens and how the preview keeps with it (window_placement.cpp).
    const CWindowPlacement& Placement() const { return m_placement; }

    // The folder, its photo list and its backup.
    COpenFolder& OpenFolder() { return m_openFolder; }

    // The editing state of the current photo (main_window_editing.cpp).
    void OnSelectPhoto();
    bool IsPhotoLoaded() const { return !m_photo.IsEmpty(); }
    bool HasUserChanges() const;
    bool QuerySaveChanges();
    void UpdateAutoName();
    editor::AutoName MakeAutoName(const editor::AutoNameOptions& options);

    // The commands on the current photo (editing_commands.cpp).
    void OnRevert();
    void StepBy(int delta);
    void OnDeletePhoto();
    void OnToggleFileName();

    // Saving (save_changes.cpp).
    void OnSaveChanges();
    bool SaveChanges();

    // The Options sheet (main_window_options.cpp) and the tool tips (main_window_tips.cpp).
    void OnOptions();
    CToolTipControl* ToolTips() const { return m_tips; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;
    // Passed on to the placement, which keeps the preview with the window (main_window_placement.cpp).
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void CreateControls();
    void CreateActions();
    void OnCommand(int id);
    COpenFolder::Hooks FolderHooks();
    CPhotoForm::Hooks FormHooks();

    void LoadPhotoFields();
    void RotateBy(int degrees);


    // Read the current photo again: always, or when its file changed (photo_loading.cpp).
    void ReloadPhoto(bool always);
    void FillAutomaticFields();

    QMenuBar* m_menu = nullptr;
    QLineEdit* m_folder = nullptr;
    PhotoFilesBox* m_list = nullptr;

    // The current photo and its editing state.
    std::string m_strPath, m_strFolder, m_strName;
    editor::EditingState m_state;
    std::time_t m_timeTaken = 0, m_timeModified = 0, m_timePhoto = 0;
    std::string m_strLoadAutoName;
    CPhotoForm m_form;
    // Runs a few seconds after the last save: the backup file takes its journal then.
    QTimer* m_backupMergeTimer = nullptr;
    std::vector<QAction*> m_shortcutActions;  // the keys that reach commands before any control
    QKeySequence m_swallowKey;                 // run as a command already: not for the control

    // The decoded photo and its display image lent to the preview.
    editor::PhotoDisplay m_photo;
    QTimer* m_fullDecodeTimer = nullptr;

    // The window's placement and the controls' layout; it outlives the
    // preview, as the window's events during the preview's end still reach it.
    CWindowPlacement m_placement{*this};
    // The preview window. Owned here rather than by the widget tree, so that
    // it goes before the images it borrows and while this window is still whole.
    std::unique_ptr<CPreviewDlg> m_preview;

    // The folder, declared after the window's own parts its hooks reach.
    COpenFolder m_openFolder;
    std::map<int, QAction*> m_actions;  // every command, by its resource number
    QLabel* m_statusLine = nullptr;
    CToolTipControl* m_tips = nullptr;
};
