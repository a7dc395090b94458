/*
 * Gives the folder-task dialogs a read-only folder box filled from the folder chooser, plus a
 * sub-folder check box and a start button that are enabled only while that box holds text. It also
 * gives them a way to run the task under a progress window. RunWithProgress sets the busy flag and
 * the progress pointer, which Progress and reject read while the task runs. The task must call
 * Progress between its steps, because that is the only place where events are processed and Cancel
 * is noticed.
 */
#include "folder/folder_task_dlg.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "folder/browse_for_folder.h"
#include "folder/progress_dlg.h"
#include "platform/dialog_window.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

CFolderTaskDlg::CFolderTaskDlg(QWidget* parent) : QDialog(parent) { platform::MakeDialogWindow(this, parent); }

void CFolderTaskDlg::AddFolderControls(const DialogUnits& du, int y, const QString& subfolderText, int subfolderId,
                                       const char* chooserPrompt) {
    // The chooser's prompt is stored as a pointer, so it must outlive the dialog; a string literal
    // does.
    m_chooserPrompt = chooserPrompt;
    m_folder = PlaceControl(new QLineEdit(this), res::IDC_TARGET_FOLDER, du.Rect(14, y, 188, 12));
    m_folder->setReadOnly(true);
    auto* choose = PlaceControl(new QPushButton(tr("..."), this), res::IDC_CHOOSE_FOLDER, du.Rect(206, y, 20, 12));
    m_subfolders = PlaceControl(new QCheckBox(subfolderText, this), subfolderId, du.Rect(14, y + 17, 150, 10));
    connect(choose, &QPushButton::clicked, this, &CFolderTaskDlg::ChooseFolder);
}

void CFolderTaskDlg::SetStartButton(QPushButton* button) {
    m_start = button;
    m_start->setDefault(true);
    UpdateEnabling();
}

void CFolderTaskDlg::SetFolderText(const std::string& folder) {
    m_folder->setText(QFile::decodeName(QByteArray::fromStdString(folder)));
    m_folder->selectAll();  // which also brings the folder's end into view
    UpdateEnabling();
}

std::string CFolderTaskDlg::FolderText() const { return QFile::encodeName(m_folder->text()).toStdString(); }

void CFolderTaskDlg::UpdateEnabling() {
    // The null checks let this run from SetStartButton or SetFolderText with only the controls
    // made so far.
    bool haveFolder = m_folder && !m_folder->text().isEmpty();
    if (m_subfolders) m_subfolders->setEnabled(haveFolder);
    if (m_start) m_start->setEnabled(haveFolder);
}

void CFolderTaskDlg::ChooseFolder() {
    // An empty result means no folder was chosen, so the box and the enabling stay as they were.
    std::string folder = BrowseForFolder(this, m_chooserPrompt, false);
    if (!folder.empty()) SetFolderText(folder);
}

void CFolderTaskDlg::reject() {
    // Progress processes events while the task runs, so Escape or the close button can arrive
    // here; m_busy keeps the dialog open until RunWithProgress returns.
    if (!m_busy) QDialog::reject();
}

bool CFolderTaskDlg::RunWithProgress(const char* caption, const std::function<void()>& task,
                                     const std::function<std::uint32_t()>& clock) {
    CProgressDlg progress(this, clock);
    progress.SetCaption(caption);
    m_progress = &progress;
    setEnabled(false);
    m_busy = true;
    // Reset on each run so that a cancel from an earlier run is not reported again.
    m_cancelled = false;
    task();
    setEnabled(true);
    progress.Finish();
    // Cleared because progress is a local object: a Progress call after this finds null and
    // returns false instead of touching it.
    m_progress = nullptr;
    m_busy = false;
    return !m_cancelled;
}

bool CFolderTaskDlg::Progress(const std::string& text) {
    if (!m_progress) return false;
    m_progress->SetText(text);
    QCoreApplication::processEvents();
    m_cancelled = m_progress->IsCancelled();
    return m_cancelled;
}
