// The open folder's File menu commands on every listed photo at once: copy or move them
// into one folder, or move them to the trash.
#include <QApplication>

#include "editor/open_folder.h"
#include "folder/browse_for_folder.h"
#include "folder/photo_transfer.h"
#include "folder/progress_dlg.h"
#include "platform/desktop.h"
#include "platform/file_status.h"
#include "platform/path_parts.h"
#include "platform/prompts.h"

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

void COpenFolder::TransferListedPhotos(bool copy) {
    if (m_bScanning) return;
    QWidget* window = m_controls.window;
    std::string destination = BrowseForFolder(
        window,
        copy ? "Select a destination folder to which the list of photos should be copied:"
             : "Select a destination folder to which the list of photos should be moved:",
        true);
    // An empty list has nothing to hand over, whatever folder was chosen.
    if (destination.empty() || m_photos.GetCount() == 0) return;
    // The photo leaves with what the user typed into it, or without it, but knowingly.
    if (!m_hooks.leavePhoto()) return;
    std::vector<std::string> sources;
    for (int i = 0; i < m_photos.GetCount(); ++i) sources.push_back(m_photos.GetPath(i));
    folder::TransferResult result;
    m_bScanning = true;
    {
        CProgressDlg progress(window);
        progress.SetCaption(copy ? "Copying..." : "Moving...");
        window->setEnabled(false);
        folder::TransferCallbacks callbacks;
        callbacks.progress = [&](const std::string& path) {
            progress.SetText(path);
            QCoreApplication::processEvents();
            return progress.IsCancelled();
        };
        callbacks.askReplace = [&](const std::string& target) {
            // A box owned by a disabled window would be disabled with it; the
            // box's own modality keeps the window out of reach meanwhile.
            window->setEnabled(true);
            folder::ReplaceAnswer answer = AskReplace(window, target);
            window->setEnabled(false);
            return answer;
        };
        result = folder::TransferPhotos(copy ? folder::TransferKind::Copy : folder::TransferKind::Move, sources,
                                        destination, m_backups, callbacks);
        window->setEnabled(true);
        progress.Finish();
    }
    m_bScanning = false;
    if (!result.failedPath.empty()) {
        platform::ShowMessage(window, std::string(copy ? "Unable to copy \"" : "Unable to move \"") + result.failedPath +
                                        "\":\n" + result.reason + ".",
                              copy ? "Copy Photos" : "Move Photos", platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    } else if (!result.aborted) {
        ReportSuccess(window, static_cast<int>(sources.size()), copy ? "copied" : "moved");
    }
    if (!copy) {
        // The list follows the photos to where they went, and the current one stays current.
        if (FollowMovedPhotos(m_photos, destination)) m_hooks.selectPhoto();
        AfterPhotosLeft();
    }
    ReportBackupFailures();
}

void COpenFolder::OnDeletePhotos() {
    int count = m_photos.GetCount();
    if (count == 0 || m_bScanning) return;
    std::string question = count == 1 ? "Are you sure you want to move this photo to\nthe trash?"
                                      : "Are you sure you want to move these " + std::to_string(count) +
                                            " photos\nto the trash?";
    QWidget* window = m_controls.window;
    if (platform::ShowMessage(window, question, "Confirm delete", platform::MsgButtons::YesNoCancel,
                              platform::MsgIcon::Question) != platform::MsgResult::Yes)
        return;
    // The current photo goes too: what was typed into it goes with it, unasked.
    m_hooks.dropEdits();
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) paths.push_back(m_photos.GetPath(i));
    std::string failed;
    for (const std::string& path : paths) {
        if (!platform::MoveToTrash(path)) {
            failed = path;
            break;
        }
    }
    if (failed.empty()) ReportSuccess(window, count, "deleted");
    else platform::ShowMessage(window, "\"" + failed + "\" could not be moved to the trash.", "Delete",
                               platform::MsgButtons::Ok, platform::MsgIcon::Error);
    AfterPhotosLeft();
}

// The activation check drops the entries whose files left; the form then
// shows a photo that is still there.
void COpenFolder::AfterPhotosLeft() {
    RecheckListedPhotos();
    ShowListStatus();
    std::string shown = m_hooks.currentPath();
    if (m_photos.GetCurrent() >= 0 || shown.empty() || platform::PathExists(shown)) return;
    m_hooks.dropEdits();
    m_photos.SetCurrent(0);
    m_hooks.selectPhoto();
}
