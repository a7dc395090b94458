// Handing the current photo to another program: the editor named in the
// options, or the desktop's default application for the photo.
#include "app/current_settings.h"
#include "editor/photo_commands.h"
#include "platform/desktop.h"
#include "platform/prompts.h"

void EditExternally(QWidget* owner, const std::string& path) {
    const std::string& editor = CurrentSettings().m_strEditor;
    if (!editor.empty()) {
        if (!platform::StartDetached(editor, path))
            platform::ShowMessage(owner,
                                  "Unable to start specified external image editor:\n" + editor +
                                      "\nYou may need to change the editor in the Options page.",
                                  "Cannot Run External Editor", platform::MsgButtons::Ok, platform::MsgIcon::Warning);
        return;
    }
    // The desktop knows one action for a file, which stands for both "edit" and "open".
    if (!platform::OpenWithDesktop(path))
        platform::ShowMessage(owner, "Unable to start registered editor for this file.", {}, platform::MsgButtons::Ok,
                              platform::MsgIcon::Warning);
}
