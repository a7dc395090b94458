/*
 * Gives the main window's controls tool tips, taken from a table that pairs each control's
 * resource id with a terse and a verbose text. CreateMainWindowTips registers every control of the
 * table that the window has with a new tool tip control, which starts out inactive.
 * SetMainWindowTipMode first stores the mode in the current settings, then either switches the
 * tips off or writes the terse or verbose text into each control and switches them on. A mode
 * other than 0, 1 or 2 is stored but leaves the tips as they were.
 */
#include "editor/main_window_tips.h"

#include "app/current_settings.h"
#include "editor/tool_tip_control.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

// One table row; the id is looked up among the window's controls, so an id the window lacks is
// simply skipped.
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

}  // namespace

// True for 1 and 2 only, so 0 and any unrecognized value count as showing no tips.
bool ShowsTips(int mode) { return mode == 1 || mode == 2; }

// The tips stay inactive here, so none shows until a mode is set.
CToolTipControl* CreateMainWindowTips(QWidget* window) {
    auto* tips = new CToolTipControl(window);
    for (const ToolTip& tip : kToolTips) {
        if (auto* tool = FindControl<QWidget>(window, tip.id)) tips->AddTool(tool);
    }
    tips->Activate(false);
    return tips;
}

void SetMainWindowTipMode(CToolTipControl& tips, QWidget* window, int mode) {
    // Stored before anything else, so the settings keep even a value this function does not act
    // on.
    CurrentSettings().m_nToolTips = mode;
    if (mode == 0) {
        tips.Activate(false);
    } else if (ShowsTips(mode)) {
        // Every text is written again on each call, so going from mode 1 to 2 replaces all terse
        // texts; a row whose terse text is empty gets an empty text in mode 1.
        for (const ToolTip& tip : kToolTips) {
            if (auto* tool = FindControl<QWidget>(window, tip.id))
                tips.SetText(tool, QString::fromUtf8(mode == 1 ? tip.terse : tip.verbose));
        }
        tips.Activate(true);
    }
}
