// The search as a user runs it from the main window: the dialog, its
// messages, what the list holds afterwards, and what the dialog remembers.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "app/current_settings.h"
#include "app/photo_app.h"
#include "editor/photo_edit_dlg.h"
#include "metadata/jpeg_file.h"
#include "res/control_names.h"
#include "res/resource.h"
#include "tests/support/main_window.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

// Each test starts from a temporary folder holding four copies of one camera sample, each with its
// own keywords and needs-work flag. Only a.jpg sits at the top; sub/ holds a.jpg and b.jpg, and
// "beach trip/" holds c.jpg. The main window then scans just the top folder, so the list starts
// with a.jpg alone.
struct SearchWindow : ::testing::Test {
    // dir and settingsDir are declared before app, so both exist when app's constructor calls
    // Options() to put the options file in settingsDir.
    SearchWindow() : app(Options()) {
        std::filesystem::create_directories(dir.File("sub"));
        std::filesystem::create_directories(dir.File("beach trip"));
        Photo("a.jpg", "Beach", true);
        // A different case and a longer word, so the expected match on "beach" shows the keyword
        // search ignores case and finds part of a word.
        Photo("sub/a.jpg", "dunes;BEACHES", false);
        Photo("sub/b.jpg", "mountain", true);
        // No keywords are written here, so c.jpg keeps whatever the sample holds; only its
        // folder's name contains "beach".
        Photo("beach trip/c.jpg", "", false);
        AppSettings& settings = CurrentSettings();
        settings.m_nSortOrder = 1;
        settings.m_bFastLoad = 0;
        settings.m_strLastFolder = dir.Path();
        window.OpenFolder().ScanFolderWithProgress(dir.Path());
    }
    StartupOptions Options() {
        StartupOptions options;
        options.optionsPath = settingsDir.File("options.dat");
        return options;
    }
    void Photo(const std::string& name, const std::string& keywords, bool needsWork) {
        std::string path = CopyTestData("cameras/Canon_40D.jpg", dir.File(name));
        metadata::ExifData exif;
        ASSERT_TRUE(metadata::ReadPhotoExif(path, exif));
        // An empty string leaves the sample's own keywords as they were read, rather than writing
        // empty ones.
        if (!keywords.empty()) exif.SetKeywords(keywords);
        exif.SetNeedsWork(needsWork);
        ASSERT_TRUE(metadata::WritePhotoExif(path, exif));
    }

    // Runs File > Search with `fill` setting the criteria, then Search Now;
    // returns whether the dialog closed itself.
    bool Search(const std::function<void(QDialog&)>& fill) {
        bool closed = false;
        // The prompter runs this hook in place of showing the dialog, and the hook's return value
        // stands as the dialog's result, so whatever Search Now left in result() is passed on.
        prompter.onDialog = [&](QDialog& dialog) {
            fill(dialog);
            FindControl<QPushButton>(&dialog, res::IDC_SEARCH_NOW)->click();
            // A search that finds photos accepts the dialog; one that finds none leaves it
            // unaccepted, as the next test shows.
            closed = dialog.result() == QDialog::Accepted;
            return dialog.result();
        };
        FindControl<QAction>(&window, res::ID_SEARCH)->trigger();
        // closed is set inside the hook, which has already run by the time trigger() returns.
        return closed;
    }
    static void Set(QDialog& dialog, int id, const QString& text) { FindControl<QLineEdit>(&dialog, id)->setText(text); }

    QStringList ListNames() { return ListedNames(window); }
    // Empty when no message box has been shown yet.
    std::string LastMessage() { return prompter.messages.empty() ? "" : prompter.messages.back().text; }

    TempDir dir, settingsDir;
    CPhotoApp app;
    ScriptedPrompter prompter;
    CPhotoEditDlg window;
};

}  // namespace

TEST_F(SearchWindow, FindsMatchesInSubFoldersAndListsThemInPlaceOfTheFolder) {
    ASSERT_EQ(ListNames(), (QStringList{"a.jpg"}));
    // The keyword "beach" matches "Beach" at the top and "dunes;BEACHES" in sub/, but not
    // "mountain", and the folder name "beach trip" does not count.
    EXPECT_TRUE(Search([](QDialog& dialog) { Set(dialog, res::IDC_SEARCH_KEYWORDS, "beach"); }));
    EXPECT_EQ(prompter.messages.back().caption, "Found Photos");
    EXPECT_EQ(LastMessage(), "Search found 2 matching photo(s).");
    EXPECT_EQ(ListNames(), (QStringList{"a.jpg", "a.jpg"})) << "two photos of one name, from two folders";
    // The list holds full paths, so the two entries with the same name are told apart by their
    // folders.
    EXPECT_EQ(window.OpenFolder().Photos().GetPath(0), dir.File("a.jpg"));
    EXPECT_EQ(window.OpenFolder().Photos().GetPath(1), dir.File("sub/a.jpg"));
    EXPECT_EQ(window.OpenFolder().Photos().GetCurrent(), 0) << "the first is loaded";
    EXPECT_EQ(FindControl<QLineEdit>(&window, res::IDC_KEYWORDS)->text(), "Beach");

    EXPECT_TRUE(Search([](QDialog& dialog) {
        // The dialog keeps the last criteria, so the keyword from the first search must be cleared
        // here or it would still narrow this search.
        Set(dialog, res::IDC_SEARCH_KEYWORDS, "");
        FindControl<QCheckBox>(&dialog, res::IDC_SEARCH_NEEDS_WORK)->setChecked(true);
    }));
    EXPECT_EQ(LastMessage(), "Search found 2 matching photo(s).");
    // Needs work was set only on a.jpg and sub/b.jpg.
    EXPECT_EQ(ListNames(), (QStringList{"a.jpg", "b.jpg"}));

    EXPECT_TRUE(Search([](QDialog& dialog) {
        FindControl<QCheckBox>(&dialog, res::IDC_SEARCH_NEEDS_WORK)->setChecked(false);
        // With needs-work cleared, this quoted keyword matches only c.jpg, the one photo whose
        // keywords the fixture never set.
        Set(dialog, res::IDC_SEARCH_KEYWORDS, "\"\"");
    }));
    EXPECT_EQ(LastMessage(), "Search found 1 matching photo(s).") << "the same words for one";
    EXPECT_EQ(ListNames(), QStringList{"c.jpg"});
}

TEST_F(SearchWindow, NothingFoundEmptiesTheListAndKeepsTheDialogOpen) {
    bool fieldsStillEnabled = false;
    // The hook checks the dialog while it is still open after a search that found nothing, then
    // returns Rejected itself to close it.
    prompter.onDialog = [&](QDialog& dialog) {
        // Only a folder's name holds it: no photo's.
        Set(dialog, res::IDC_SEARCH_FILE_NAME, "beach");
        FindControl<QPushButton>(&dialog, res::IDC_SEARCH_NOW)->click();
        EXPECT_NE(dialog.result(), int(QDialog::Accepted)) << "the dialog stays open for another try";
        fieldsStillEnabled = true;
        // Nothing found empties the main window's own form; the dialog's fields must still stay
        // enabled for another try.
        for (int id : {res::IDC_SEARCH_KEYWORDS, res::IDC_SEARCH_CAPTION, res::IDC_SEARCH_GRADE})
            fieldsStillEnabled = fieldsStillEnabled && FindControl<QLineEdit>(&dialog, id)->isEnabled();
        return int(QDialog::Rejected);
    };
    FindControl<QAction>(&window, res::ID_SEARCH)->trigger();
    EXPECT_TRUE(fieldsStillEnabled) << "the main window's empty form must not disable the dialog's fields";
    EXPECT_EQ(prompter.messages.back().caption, "No Photos Found");
    EXPECT_EQ(LastMessage(), "Search found no photos that matched your criteria.");
    EXPECT_TRUE(ListNames().isEmpty());
    EXPECT_TRUE(FindControl<QLineEdit>(&window, res::IDC_FOLDER)->text().isEmpty()) << "the form is cleared";
}

TEST_F(SearchWindow, ReopenedDialogShowsTheLastCriteriaOnTheLastBrowsedFolder) {
    // This search's result is not checked; it is run only to set the criteria the dialog keeps.
    Search([](QDialog& dialog) {
        Set(dialog, res::IDC_SEARCH_GRADE, "3");
        Set(dialog, res::IDC_SEARCH_CAPTION, "dawn");
        FindControl<QCheckBox>(&dialog, res::IDC_SEARCH_SUBFOLDERS)->setChecked(false);
    });
    // The folder changes after the search, so the reopened dialog's target folder must come from
    // this setting, trailing slash included, and not from the earlier search.
    CurrentSettings().m_strLastFolder = dir.File("sub/");
    QString grade, caption, folder;
    bool subfolders = true;
    prompter.onDialog = [&](QDialog& dialog) {
        grade = FindControl<QLineEdit>(&dialog, res::IDC_SEARCH_GRADE)->text();
        caption = FindControl<QLineEdit>(&dialog, res::IDC_SEARCH_CAPTION)->text();
        folder = FindControl<QLineEdit>(&dialog, res::IDC_TARGET_FOLDER)->text();
        subfolders = FindControl<QCheckBox>(&dialog, res::IDC_SEARCH_SUBFOLDERS)->isChecked();
        return int(QDialog::Rejected);
    };
    FindControl<QAction>(&window, res::ID_SEARCH)->trigger();
    EXPECT_EQ(grade, "3");
    EXPECT_EQ(caption, "dawn");
    EXPECT_FALSE(subfolders);
    EXPECT_EQ(folder.toStdString(), dir.File("sub/"));
}
