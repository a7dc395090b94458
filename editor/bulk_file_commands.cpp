// The File menu commands on every listed photo at once: copy or move them
// into one folder, or move them to the trash.
#include <QAction>
#include <QApplication>

#include "editor/photo_edit_dlg.h"
#include "folder/browse_for_folder.h"
#include "folder/photo_transfer.h"
#include "folder/progress_dlg.h"
#include "platform/desktop.h"
#include "platform/file_status.h"
#include "platform/path_parts.h"
#include "platform/prompts.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

folder::ReplaceAnswer AskReplace(QWidget* owner, const std::string& target) {
    std::string name;
    platform::SplitPath(target, nullptr, &name);
    std::string question = "The destination folder already holds a file named \"" + name +
                           "\".\nDo you want to replace it?";
    switch (platform::ShowMessage(owner, question, "Confirm File Replace", platform::MsgButtons::YesYesToAllNoCancel,
                                  platform::MsgIcon::Question)) {
        case platform::MsgResult::Yes: return folder::ReplaceAnswer::Yes;
        case platform::MsgResult::YesToAll: return folder::ReplaceAnswer::YesToAll;
        case platform::MsgResult::No: return folder::ReplaceAnswer::No;
        default: return folder::ReplaceAnswer::Cancel;
    }
}

void ReportSuccess(QWidget* owner, int count, const char* done) {
    platform::ShowMessage(owner, std::to_string(count) + " file(s) " + done + ".", "Success", platform::MsgButtons::Ok);
}

// Each listed photo that went to the destination is listed where it is now;
// true when the current one went.
bool FollowMovedPhotos(folder::PhotoList& photos, const std::string& destination) {
    int current = photos.GetCurrent();
    bool currentMoved = false;
    for (int i = 0; i < photos.GetCount(); ++i) {
        std::string moved = destination + photos.GetName(i);
        if (platform::PathExists(photos.GetPath(i)) || !platform::PathExists(moved)) continue;
        photos.ReplaceAt(i, moved);  // which makes it current
        currentMoved = currentMoved || i == current;
    }
    photos.SetCurrent(current);
    return currentMoved;
}

}  // namespace

void CPhotoEditDlg::InitBulkFileCommands() {
    struct Command {
        int id;
        const char* text;
        void (CPhotoEditDlg::*handler)();
    };
    static const Command kCommands[] = {
        {res::ID_COPY_PHOTOS, "&Copy photos in list...", &CPhotoEditDlg::OnCopyPhotos},
        {res::ID_MOVE_PHOTOS, "&Move photos in list...", &CPhotoEditDlg::OnMovePhotos},
        {res::ID_DELETE_PHOTOS, "D&elete photos in list...", &CPhotoEditDlg::OnDeletePhotos},
    };
    int after = res::ID_BACKUP_RESTORE;
    for (const Command& command : kCommands) {
        auto* action = new QAction(tr(command.text), this);
        SetResourceId(action, command.id);
        connect(action, &QAction::triggered, this, command.handler);
        InsertFileCommand(action, after);
        after = command.id;
    }
}

void CPhotoEditDlg::OnCopyPhotos() { TransferListedPhotos(true); }

void CPhotoEditDlg::OnMovePhotos() { TransferListedPhotos(false); }

void CPhotoEditDlg::TransferListedPhotos(bool copy) {
    if (m_bScanning) return;
    std::string destination = BrowseForFolder(
        this,
        copy ? "Select a destination folder to which the list of photos should be copied:"
             : "Select a destination folder to which the list of photos should be moved:",
        true);
    // An empty list has nothing to hand over, whatever folder was chosen.
    if (destination.empty() || m_photos.GetCount() == 0) return;
    // The photo leaves with what the user typed into it, or without it, but knowingly.
    if (!QuerySaveChanges()) return;
    std::vector<std::string> sources;
    for (int i = 0; i < m_photos.GetCount(); ++i) sources.push_back(m_photos.GetPath(i));
    folder::TransferResult result;
    m_bScanning = true;
    {
        CProgressDlg progress(this);
        progress.SetCaption(copy ? "Copying..." : "Moving...");
        setEnabled(false);
        folder::TransferCallbacks callbacks;
        callbacks.progress = [&](const std::string& path) {
            progress.SetText(path);
            QCoreApplication::processEvents();
            return progress.IsCancelled();
        };
        callbacks.askReplace = [&](const std::string& target) {
            // A box owned by a disabled window would be disabled with it; the
            // box's own modality keeps the window out of reach meanwhile.
            setEnabled(true);
            folder::ReplaceAnswer answer = AskReplace(this, target);
            setEnabled(false);
            return answer;
        };
        result = folder::TransferPhotos(copy ? folder::TransferKind::Copy : folder::TransferKind::Move, sources,
                                        destination, m_backups, callbacks);
        setEnabled(true);
        progress.Finish();
    }
    m_bScanning = false;
    if (!result.failedPath.empty()) {
        platform::ShowMessage(this, std::string(copy ? "Unable to copy \"" : "Unable to move \"") + result.failedPath +
                                        "\":\n" + result.reason + ".",
                              copy ? "Copy Photos" : "Move Photos", platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    } else if (!result.aborted) {
        ReportSuccess(this, static_cast<int>(sources.size()), copy ? "copied" : "moved");
    }
    if (!copy) {
        // The list follows the photos to where they went, and the current one stays current.
        if (FollowMovedPhotos(m_photos, destination)) OnSelectPhoto();
        AfterPhotosLeft();
    }
    ReportBackupFailures();
}

void CPhotoEditDlg::OnDeletePhotos() {
    int count = m_photos.GetCount();
    if (count == 0 || m_bScanning) return;
    std::string question = count == 1 ? "Are you sure you want to move this photo to\nthe trash?"
                                      : "Are you sure you want to move these " + std::to_string(count) +
                                            " photos\nto the trash?";
    if (platform::ShowMessage(this, question, "Confirm delete", platform::MsgButtons::YesNoCancel,
                              platform::MsgIcon::Question) != platform::MsgResult::Yes)
        return;
    // The current photo goes too: what was typed into it goes with it, unasked.
    m_state.Revert();
    ShowState();
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) paths.push_back(m_photos.GetPath(i));
    std::string failed;
    for (const std::string& path : paths) {
        if (!platform::MoveToTrash(path)) {
            failed = path;
            break;
        }
    }
    if (failed.empty()) ReportSuccess(this, count, "deleted");
    else platform::ShowMessage(this, "\"" + failed + "\" could not be moved to the trash.", "Delete",
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
    AfterPhotosLeft();
}

// The activation check drops the entries whose files left; the form then
// shows a photo that is still there.
void CPhotoEditDlg::AfterPhotosLeft() {
    RecheckListedPhotos();
    ShowListStatus();
    if (m_photos.GetCurrent() >= 0 || !IsPhotoLoaded() || platform::PathExists(m_strPath)) return;
    m_state.Revert();
    ShowState();
    m_photos.SetCurrent(0);
    OnSelectPhoto();
}
