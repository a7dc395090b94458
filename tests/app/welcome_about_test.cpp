// The Welcome box's choices and what they store; the About box's version.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/about_dlg.h"
#include "app/options_file.h"
#include "app/photo_app.h"
#include "app/welcome_dlg.h"
#include "res/control_names.h"
#include "res/resource.h"
#include "tests/support/temp_dir.h"

using testing_support::TempDir;

TEST(WelcomeBox, ChoicesAndWhatTheyStore) {
    // A ticked box stores 0 whichever button closes the box; Esc keeps 1 even when ticked.
    struct Case {
        const char* what;
        bool tick;
        int button;  // 0: Esc
        bool helpWanted;
        int showWelcome;
    } cases[] = {
        {"help, box ticked", true, res::IDC_GET_STARTED, true, 0},
        {"own way, box ticked", true, res::IDC_FIND_OWN_WAY, false, 0},
        {"own way, box clear", false, res::IDC_FIND_OWN_WAY, false, 1},
        {"Esc keeps the box for next time", true, 0, false, 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string options = dir.File("VanteloOptions.dat");
        AppSettings settings;
        bool saved = false;
        // The dialog writes straight into settings.m_bShowWelcome; the callback saves the whole
        // settings to the file when called.
        CWelcomeDlg welcome(nullptr, settings.m_bShowWelcome, [&] { saved = SaveSettingsFile(options, settings); });
        FindControl<QCheckBox>(&welcome, res::IDC_DONT_SHOW_AGAIN)->setChecked(c.tick);
        if (c.button) FindControl<QPushButton>(&welcome, c.button)->click();
        else QTest::keyClick(&welcome, Qt::Key_Escape);
        EXPECT_EQ(welcome.HelpWanted(), c.helpWanted) << c.what;
        EXPECT_EQ(settings.m_bShowWelcome, c.showWelcome) << c.what;
        AppSettings stored;
        // The stored file holds 0 exactly when showWelcome is 0, so Esc and a clear box must leave
        // nothing saved as 0.
        EXPECT_EQ(saved && LoadSettingsFile(options, stored) && stored.m_bShowWelcome == 0, c.showWelcome == 0)
            << c.what << ": stored at once, and only when the box was ticked";
    }
}

TEST(AboutBox, ShowsTheVersionOrPreRelease) {
    CAboutDlg about(nullptr, "1.5.0");
    EXPECT_EQ(about.windowTitle(), "About Vantelo...");
    EXPECT_EQ(FindControl<QLabel>(&about, res::IDC_VERSION)->text(), "1.5.0");
    // An empty version shows "Pre-Release" instead of a number.
    CAboutDlg unversioned(nullptr, {});
    EXPECT_EQ(FindControl<QLabel>(&unversioned, res::IDC_VERSION)->text(), "Pre-Release");
}
