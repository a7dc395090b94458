#pragma once
// What the dialogs that run a long task over a folder tree share: the folder
// box with its "..." button, the sub-folder box and the start button (both
// enabled only with a folder), the progress window while the task runs, and
// no closing meanwhile.
#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>

class CProgressDlg;
class DialogUnits;
class QCheckBox;
class QLineEdit;
class QPushButton;

class CFolderTaskDlg : public QDialog {
    Q_OBJECT
public:
    bool IsBusy() const { return m_busy; }
    void reject() override;

protected:
    explicit CFolderTaskDlg(QWidget* parent);

    // The folder box and "..." at the top `y` of a group, the sub-folder box
    // below them; "..." opens the folder choice with `chooserPrompt`.
    void AddFolderControls(const DialogUnits& du, int y, const QString& subfolderText, int subfolderId,
                           const char* chooserPrompt);
    // The button that starts the task, enabled with the folder box.
    void SetStartButton(QPushButton* button);
    void SetFolderText(const std::string& folder);
    std::string FolderText() const;
    QCheckBox* SubfolderBox() const { return m_subfolders; }

    // Runs the task with this dialog disabled and the progress window up
    // (after half a second); false when the user cancelled it.
    bool RunWithProgress(const char* caption, const std::function<void()>& task,
                         const std::function<std::uint32_t()>& clock);
    // For the task's steps: shows the text, lets the progress window's
    // Cancel be seen; true once it was pressed.
    bool Progress(const std::string& text);

private:
    void ChooseFolder();
    void UpdateEnabling();

    QLineEdit* m_folder = nullptr;
    QCheckBox* m_subfolders = nullptr;
    const char* m_chooserPrompt = "";
    QPushButton* m_start = nullptr;
    bool m_busy = false;
    bool m_cancelled = false;
    CProgressDlg* m_progress = nullptr;
};
