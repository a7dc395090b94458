// Handing the current photo to another program: the editor named in the
// options, or the desktop's default application for the photo.
#include "app/current_settings.h"
#include "editor/photo_edit_dlg.h"
#include "platform/desktop.h"
#include "platform/prompts.h"

void CPhotoEditDlg::OnEditExternally() {
    if (!IsPhotoLoaded()) return;
    // The photo leaves the program with the user's changes saved or dropped.
    if (!QuerySaveChanges()) return;
    const std::string& editor = CurrentSettings().m_strEditor;
    if (!editor.empty()) {
        if (!platform::StartDetached(editor, m_strPath))
            platform::ShowMessage(this,
                                  "Unable to start specified external image editor:\n" + editor +
                                      "\nYou may need to change the editor in the Options page.",
                                  "Cannot Run External Editor", platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        return;
    }
    // The desktop knows one action for a file, which stands for both "edit" and "open".
    if (!platform::OpenWithDesktop(m_strPath))
        platform::ShowMessage(this, "Unable to start registered editor for this file.", {}, platform::MsgButtons::Ok,
                              platform::MsgIcon::Warning);
}
