// The Options command: the sheet, and what its changes mean for the window.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/current_settings.h"
#include "app/options_sheet.h"
#include "app/photo_app.h"
#include "editor/photo_edit_dlg.h"
#include "editor/main_window_tips.h"
#include "platform/prompts.h"
#include "preview/preview_dlg.h"
#include "preview/preview_frame.h"
#include "res/control_names.h"
#include "res/resource.h"

void CPhotoEditDlg::OnOptions() {
    AppSettings& settings = CurrentSettings();
    // A copy taken before the sheet opens; after it closes, the window compares against it so that
    // only the options that really changed cause work, such as reloading the photo or renaming.
    const AppSettings before = settings;
    CPhotoApp* app = CPhotoApp::Instance();
    if (app) app->m_strHelpTopic = "Options.htm";
    COptionsSheet::Hooks hooks;
    // The sheet's preview of a format: the automatic name is built from the current photo's fields
    // with the sample flag set and the format the user is trying.
    hooks.sample = [this](const std::string& format) { return MakeAutoName({.sample = true, .format = format}).name; };
    hooks.save = [app] {
        if (app) app->SaveSettings();
    };
    COptionsSheet sheet(this, settings, std::move(hooks));
    platform::Prompts().RunDialog(sheet);
    if (app) app->m_strHelpTopic.clear();

    // The tip mode is applied to the main window and the preview window alike.
    SetMainWindowTipMode(*m_tips, this, settings.m_nToolTips);
    m_preview->SetToolTipMode(settings.m_nToolTips);
    m_form.LimitFileNameField();
    if (settings.m_strAutoNameFormat != before.m_strAutoNameFormat) {
        UpdateAutoName();
        m_form.FocusField(res::IDC_FILE_NAME);
    }
    // Only a loaded photo is reloaded, and only when Fast Load was switched.
    if (settings.m_bFastLoad != before.m_bFastLoad && IsPhotoLoaded()) LoadCurrentPhoto(false);
    if (settings.m_bFastScale != before.m_bFastScale) m_preview->Frame()->update();
}
