// The Options command and the main window's tool tips.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/current_settings.h"
#include "app/options_sheet.h"
#include "app/photo_app.h"
#include "editor/photo_edit_dlg.h"
#include "editor/tool_tip_control.h"
#include "platform/prompts.h"
#include "preview/preview_dlg.h"
#include "preview/preview_frame.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

struct ToolTip {
    int id;
    const char* terse;  // empty: the tool shows nothing in terse mode
    const char* verbose;
};

// The trash and the photo comment are named as they are here.
const ToolTip kToolTips[] = {
    {res::IDC_FOLDER, "",
     "Identifies the folder containing the photos shown in the list of \"Photo Files\" (below.) To change folders, "
     "click on the folder button to the right."},
    {res::ID_BROWSE_FOLDER, "Browse for new folder (Ctrl+B)",
     "Browse for a new folder of photos to work on.\n\nKeyboard Shortcut: Ctrl+B"},
    {res::IDC_PHOTO_LIST, "",
     "Displays the available photos in the currently selected folder. Click on a file name to select a photo, or use "
     "the \"Next\" and \"Previous\" buttons to the right."},
    {res::ID_PREVIOUS_PHOTO, "Previous file (Ctrl+< or PgUp)",
     "Select the previous file (if any) for editing.\n\nKeyboard Shortcut: Ctrl+< or PgUp"},
    {res::ID_NEXT_PHOTO, "Next file (Ctrl+> or PgDn)",
     "Select the next file (if any) for editing.\n\nKeyboard Shortcut: Ctrl+> or PgDn"},
    {res::ID_DELETE_PHOTO, "Delete file (Ctrl+D)",
     "Move the current photo to the trash.\n\nKeyboard Shortcut: Ctrl+D."},
    {res::IDC_KEYWORDS, "",
     "Add keywords to a photo. Later, you can find or move photos that match one or more keywords. Check/Uncheck box "
     "to the left to enable/skip entering keywords."},
    {res::IDC_CAPTION, "",
     "Add a caption to a photo. Captions for your photos can then be displayed by any program capable of displaying "
     "EXIF \"comments.\" Check/Uncheck box to the left to enable/skip entering captions."},
    {res::IDC_GRADE, "",
     "Grade the image. Assigns a code (i.e., A-F, 0-10, etc.) that specifies the quality of the photo. Later, you can "
     "find or move photos based on grade. Check/Uncheck box to the left to enable/skip grading of photos."},
    {res::IDC_SEQUENCE, "",
     "Specifies a sequence number to automatically add to the end of the new filename for an photo. Sequence number "
     "automatically increments after each photo. Check/Uncheck box to the left to enable/disable automatic "
     "numbering.\n\nKeyboard Shortcut: Ctrl+N."},
    {res::IDC_FILE_NAME, "",
     "Displays the new file name for the current photo. This filename may be auto-generated from keywords/caption "
     "(if enabled) or hand edited. Check/Uncheck box to the left to enable/disable file renaming."},
    {res::ID_TOGGLE_FILE_NAME, "Toggle previous/auto-generated file name (Ctrl+F)",
     "Toggles back and forth between the previous file name and the auto-generated file name for the current photo. "
     "Useful if you incorrectly named a file or if you didn't intend to auto-generate a name for the current "
     "photo.\n\nKeyboard Shortcut: Ctrl+F."},
    {res::ID_SAVE_CHANGES, "Save changes and advance (Ctrl+S)",
     "Save all changes to the current photo and advance to the next one (if any) in the Photo List.\n\nKeyboard "
     "Shortcut: Ctrl+S."},
    {res::ID_REVERT, "Discard changes",
     "Thow out the current set of changes and start over with the original image orientation, keywords, caption, "
     "grade, etc."},
};

bool ShowsTips(int mode) { return mode == 1 || mode == 2; }

}  // namespace

void CPhotoEditDlg::SetToolTipMode(int mode) {
    if (!m_tips) {
        m_tips = new CToolTipControl(this);
        for (const ToolTip& tip : kToolTips) {
            if (auto* tool = FindControl<QWidget>(this, tip.id)) m_tips->AddTool(tool);
        }
        m_tips->Activate(false);
        // The window manager draws the captions; what follows the windows'
        // shared activation here is whether tips show: never while another
        // program is active.
        connect(&m_placement, &CWindowPlacement::looksActive, m_tips, [this](bool active) {
            m_tips->Activate(active && ShowsTips(CurrentSettings().m_nToolTips));
        });
    }
    CurrentSettings().m_nToolTips = mode;
    if (mode == 0) {
        m_tips->Activate(false);
    } else if (ShowsTips(mode)) {
        for (const ToolTip& tip : kToolTips) {
            if (auto* tool = FindControl<QWidget>(this, tip.id))
                m_tips->SetText(tool, QString::fromUtf8(mode == 1 ? tip.terse : tip.verbose));
        }
        m_tips->Activate(true);
    }
}

void CPhotoEditDlg::OnOptions() {
    AppSettings& settings = CurrentSettings();
    const AppSettings before = settings;
    CPhotoApp* app = CPhotoApp::Instance();
    if (app) app->m_strHelpTopic = "Options.htm";
    COptionsSheet::Hooks hooks;
    hooks.sample = [this](const std::string& format) { return MakeSampleName(format); };
    hooks.save = [app] {
        if (app) app->SaveSettings();
    };
    COptionsSheet sheet(this, settings, std::move(hooks));
    platform::Prompts().RunDialog(sheet);
    if (app) app->m_strHelpTopic.clear();

    SetToolTipMode(settings.m_nToolTips);
    m_preview->SetToolTipMode(settings.m_nToolTips);
    m_form.LimitFileNameField();
    if (settings.m_strAutoNameFormat != before.m_strAutoNameFormat) {
        UpdateAutoName();
        m_form.FocusField(res::IDC_FILE_NAME);
    }
    if (settings.m_bFastLoad != before.m_bFastLoad && IsPhotoLoaded()) LoadCurrentPhoto(false);
    if (settings.m_bFastScale != before.m_bFastScale) m_preview->Frame()->update();
}

std::string CPhotoEditDlg::MakeSampleName(const std::string& format) {
    editor::AutoNameOptions options;
    options.sample = true;
    options.format = format;
    return editor::MakeAutoName(AutoNameInput(), options).name;
}
