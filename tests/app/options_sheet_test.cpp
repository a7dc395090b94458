// The Options sheet as the main window opens it: what each page shows of the
// settings, what OK stores and what Cancel keeps.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTabWidget>
#include <filesystem>

#include "app/current_settings.h"
#include "app/opt_format_page.h"
#include "app/opt_general_page.h"
#include "app/options_sheet.h"
#include "editor/photo_edit_dlg.h"
#include "editor/tool_tip_control.h"
#include "res/control_names.h"
#include "res/resource.h"
#include "tests/support/main_window.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

// Resets the shared CurrentSettings before and after each test, so a test neither sees nor leaves
// another test's changes. The first RunOptions call opens the window and keeps it, so one test can
// open the sheet several times on the same window.
struct OptionsSheet : ::testing::Test {
    OptionsSheet() { CurrentSettings() = AppSettings{}; }
    ~OptionsSheet() override { CurrentSettings() = AppSettings{}; }

    // Opens the sheet from the menu; `use` works it and says how it closes.
    void RunOptions(const std::function<bool(COptionsSheet&)>& use) {
        if (!window) window = OpenActiveMainWindow();
        ASSERT_TRUE(window);
        // Handles the sheet when it opens: `use` checks and changes it, then the sheet's real OK
        // or Cancel button is clicked, as a user would, and the matching result code is returned.
        // The handler holds `use` by reference, so it may only run before RunOptions returns; each
        // call replaces it.
        prompter.onDialog = [&](QDialog& dialog) {
            auto& sheet = dynamic_cast<COptionsSheet&>(dialog);
            if (use(sheet)) {
                FindControl<QPushButton>(&sheet, res::IDOK)->click();
                return int(QDialog::Accepted);
            }
            FindControl<QPushButton>(&sheet, res::IDCANCEL)->click();
            return int(QDialog::Rejected);
        };
        // The sheet opens from the Options menu action, which is found by its resource number.
        FindControl<QAction>(window.get(), res::ID_OPTIONS)->trigger();
    }

    // QAbstractButton covers both check boxes and radio buttons.
    static bool Checked(QWidget* page, int id) { return FindControl<QAbstractButton>(page, id)->isChecked(); }
    static QLineEdit* Edit(QWidget* page, int id) { return FindControl<QLineEdit>(page, id); }
    static QWidget* Format(COptionsSheet& sheet) {
        // Selects the tab of the format page before looking the page up; tests that never call
        // Format never show that page.
        sheet.Tabs()->setCurrentIndex(1);
        return FindControl<QWidget>(&sheet, res::IDD_OPT_FORMAT);
    }

    ScriptedPrompter prompter;
    std::unique_ptr<CPhotoEditDlg> window;
};

TEST_F(OptionsSheet, RestoreChoiceShowsAskForAnyOtherText) {
    // Each case gives the stored text, the radio button it checks and the text that OK writes
    // back. Matching is exact, so "always" and "" both show Ask, and OK rewrites them as "Ask".
    const struct { const char* stored; int shown; const char* written; } cases[] = {
        {"Always", res::IDC_RESTORE_ALWAYS, "Always"},
        {"Never", res::IDC_RESTORE_NEVER, "Never"},
        {"Ask", res::IDC_RESTORE_ASK, "Ask"},
        {"always", res::IDC_RESTORE_ASK, "Ask"},
        {"", res::IDC_RESTORE_ASK, "Ask"},
    };
    for (const auto& c : cases) {
        CurrentSettings().m_strRestoreExif = c.stored;
        RunOptions([&](COptionsSheet& sheet) {
            EXPECT_TRUE(Checked(sheet.GeneralPage(), c.shown)) << c.stored;
            return true;
        });
        EXPECT_EQ(CurrentSettings().m_strRestoreExif, c.written) << c.stored;
    }
}

TEST_F(OptionsSheet, GeneralPageShowsAndStoresEveryFlag) {
    const int flags[] = {res::IDC_ADVANCE_ON_SAVE, res::IDC_COPY_CAPTION, res::IDC_COPY_KEYWORDS, res::IDC_AUTO_NAME,
                         res::IDC_LIMIT_64, res::IDC_FAST_LOAD, res::IDC_FAST_SCALE};
    CurrentSettings().m_bCopyCaption = 0;
    CurrentSettings().m_nToolTips = 1;
    RunOptions([&](COptionsSheet& sheet) {
        QWidget* page = sheet.GeneralPage();
        EXPECT_FALSE(FindControl<QWidget>(&sheet, res::ID_APPLY_NOW)->isVisible());
        EXPECT_FALSE(Checked(page, res::IDC_COPY_CAPTION));
        EXPECT_TRUE(Checked(page, res::IDC_TOOLTIPS_TERSE));
        // Each click flips its box. Copy Caption was cleared above and ends set; the six others
        // end cleared, so they are checked by default.
        for (int id : flags) FindControl<QCheckBox>(page, id)->click();
        FindControl<QRadioButton>(page, res::IDC_TOOLTIPS_NONE)->click();
        FindControl<QPushButton>(page, res::IDC_RESTORE_NEVER)->click();
        return true;
    });
    const AppSettings& s = CurrentSettings();
    EXPECT_EQ(std::vector<int>({s.m_bAdvanceOnSave, s.m_bCopyCaption, s.m_bCopyKeywords, s.m_bAutoName, s.m_bLimit64,
                                s.m_bFastLoad, s.m_bFastScale}),
              std::vector<int>({0, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(s.m_nToolTips, 0);
    EXPECT_EQ(s.m_strRestoreExif, "Never");
    EXPECT_FALSE(window->ToolTips()->IsActive()) << "the new mode applies at once";
}

TEST_F(OptionsSheet, UnknownToolTipModeChecksNoneAndStays) {
    // 3 is no mode the page knows: no radio button is checked, and OK writes 3 back rather than
    // the number of a checked mode.
    CurrentSettings().m_nToolTips = 3;
    RunOptions([&](COptionsSheet& sheet) {
        for (int id : {res::IDC_TOOLTIPS_NONE, res::IDC_TOOLTIPS_TERSE, res::IDC_TOOLTIPS_VERBOSE})
            EXPECT_FALSE(Checked(sheet.GeneralPage(), id));
        return true;
    });
    EXPECT_EQ(CurrentSettings().m_nToolTips, 3);
}

TEST_F(OptionsSheet, EditorChoice) {
    // Cancel after picking a program keeps the default editor.
    prompter.files = {std::string("/usr/bin/gimp")};
    RunOptions([&](COptionsSheet& sheet) {
        QWidget* page = sheet.GeneralPage();
        EXPECT_TRUE(Checked(page, res::IDC_EDITOR_DEFAULT));
        EXPECT_EQ(Edit(page, res::IDC_EDITOR_PATH)->text(), "");
        FindControl<QRadioButton>(page, res::IDC_EDITOR_SPECIFY)->click();
        EXPECT_EQ(Edit(page, res::IDC_EDITOR_PATH)->text(), "/usr/bin/gimp");
        return false;
    });
    EXPECT_EQ(CurrentSettings().m_strEditor, "");

    // Cancelling the choice with no program set goes back to the default.
    RunOptions([&](COptionsSheet& sheet) {
        QWidget* page = sheet.GeneralPage();
        FindControl<QRadioButton>(page, res::IDC_EDITOR_SPECIFY)->click();
        EXPECT_TRUE(Checked(page, res::IDC_EDITOR_DEFAULT));
        EXPECT_FALSE(Checked(page, res::IDC_EDITOR_SPECIFY));
        return true;
    });
    EXPECT_EQ(CurrentSettings().m_strEditor, "");

    prompter.files = {std::string("/usr/bin/gimp")};
    RunOptions([&](COptionsSheet& sheet) {
        FindControl<QRadioButton>(sheet.GeneralPage(), res::IDC_EDITOR_SPECIFY)->click();
        return true;
    });
    EXPECT_EQ(CurrentSettings().m_strEditor, "/usr/bin/gimp");

    // A set program stays when a second choice is cancelled; Use Default empties it.
    RunOptions([&](COptionsSheet& sheet) {
        QWidget* page = sheet.GeneralPage();
        EXPECT_TRUE(Checked(page, res::IDC_EDITOR_SPECIFY));
        // With nothing queued, this choice is cancelled, and the program already set stays in the
        // box.
        FindControl<QRadioButton>(page, res::IDC_EDITOR_SPECIFY)->click();
        EXPECT_EQ(Edit(page, res::IDC_EDITOR_PATH)->text(), "/usr/bin/gimp");
        FindControl<QRadioButton>(page, res::IDC_EDITOR_DEFAULT)->click();
        EXPECT_EQ(Edit(page, res::IDC_EDITOR_PATH)->text(), "");
        return true;
    });
    EXPECT_EQ(CurrentSettings().m_strEditor, "");
}

TEST_F(OptionsSheet, FormatPageInsertsCodesAndShowsTheSample) {
    RunOptions([&](COptionsSheet& sheet) {
        QWidget* page = Format(sheet);
        QLineEdit* format = Edit(page, res::IDC_NAME_FORMAT);
        QLineEdit* sample = Edit(page, res::IDC_SAMPLE_RESULT);
        EXPECT_EQ(format->text(), "%Y-%M-%D %K - %C");
        EXPECT_TRUE(sample->text().endsWith("Keywords - Caption.jpg")) << sample->text().toStdString();
        // The format box takes focus when the page opens; focus can only be checked while the
        // sheet is visible.
        EXPECT_TRUE(format->hasFocus() || !sheet.isVisible());

        format->setText("%Y-%M-%D ");
        // end(false) moves the cursor to the end without selecting, so the code button inserts its
        // code there.
        format->end(false);
        FindControl<QPushButton>(page, res::IDC_CODE_KEYWORDS)->click();
        EXPECT_EQ(format->text(), "%Y-%M-%D %K");
        EXPECT_TRUE(sample->text().endsWith(" Keywords.jpg")) << sample->text().toStdString();

        format->setSelection(0, 2);  // "%Y"
        // A code button replaces the selection: "%Y" becomes "%MM".
        FindControl<QPushButton>(page, res::IDC_CODE_MONTH_NAME)->click();
        EXPECT_EQ(format->text(), "%MM-%M-%D %K");

        format->clear();
        EXPECT_EQ(sample->text(), ".jpg") << "the empty format's own sample";
        return true;
    });
    // An empty format is stored as it is.
    EXPECT_EQ(CurrentSettings().m_strAutoNameFormat, "");
}

TEST_F(OptionsSheet, FormatKeptByCancelAndByAPageNeverOpened) {
    RunOptions([&](COptionsSheet& sheet) {
        Edit(Format(sheet), res::IDC_NAME_FORMAT)->setText("%C");
        return false;
    });
    EXPECT_EQ(CurrentSettings().m_strAutoNameFormat, "%Y-%M-%D %K - %C");
    // Set directly; the next run never shows the format page, and OK keeps this value.
    CurrentSettings().m_strAutoNameFormat = "%K";
    RunOptions([&](COptionsSheet&) { return true; });
    EXPECT_EQ(CurrentSettings().m_strAutoNameFormat, "%K");
}

TEST_F(OptionsSheet, ANewFormatRenamesTheCurrentPhotoAtOnce) {
    TempDir dir;
    // IMG_0001.jpg, a camera photo, is the only file in the folder that is scanned.
    std::filesystem::copy_file(std::string(VANTELO_TEST_DATA) + "/cameras/Canon_40D.jpg", dir.File("IMG_0001.jpg"));
    CurrentSettings().m_nSortOrder = 1;
    window = OpenActiveMainWindow();
    ASSERT_TRUE(window);
    window->OpenFolder().ScanFolderWithProgress(dir.Path());
    QLineEdit* keywords = Edit(window.get(), res::IDC_KEYWORDS);
    keywords->setFocus();
    keywords->selectAll();
    // Typing keywords makes the default format rename the photo, so its name ends in " Reef.jpg".
    QTest::keyClicks(keywords, "Reef");
    QLineEdit* name = Edit(window.get(), res::IDC_FILE_NAME);
    ASSERT_TRUE(name->text().endsWith(" Reef.jpg")) << name->text().toStdString();
    RunOptions([&](COptionsSheet& sheet) {
        Edit(Format(sheet), res::IDC_NAME_FORMAT)->setText("%K %y");
        return true;
    });
    EXPECT_EQ(name->text().left(5), "Reef ");
    // The year is checked only by length: "%y" gives two digits, so the name has the 11 characters
    // of "Reef 08.jpg".
    EXPECT_EQ(name->text().size(), QString("Reef 08.jpg").size()) << name->text().toStdString();
    EXPECT_EQ(keywords->text(), "Reef") << "the fields stay as typed";
}

}  // namespace
