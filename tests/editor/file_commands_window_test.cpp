// The commands that send photos elsewhere, through the main window on real
// files: copy and move of the list, the trash, the external editor, and the
// rights notice typed into a field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <filesystem>

#include "app/current_settings.h"
#include "app/photo_app.h"
#include "backup/backup_store.h"
#include "editor/photo_edit_dlg.h"
#include "folder/browse_for_folder.h"
#include "folder/folder_scan.h"
#include "metadata/jpeg_file.h"
#include "platform/file_status.h"
#include "res/control_names.h"
#include "res/resource.h"
#include "tests/support/main_window.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;
using platform::MsgResult;
namespace fs = std::filesystem;

namespace {

// Reads the keywords straight from the file's own EXIF. A failed read counts as a test failure,
// and the call then returns "" through value_or.
std::string Keywords(const std::string& path) {
    metadata::ExifData exif;
    EXPECT_TRUE(metadata::ReadPhotoExif(path, exif));
    return exif.GetKeywords().value_or("");
}

std::string BackedUpKeywords(const std::string& path) {
    backup::BackupStore store;  // as the next run reads it
    metadata::ExifData exif;
    store.GetExif(path, exif);
    return exif.GetKeywords().value_or("<none>");
}

// The folder's names other than its hidden backup file, sorted.
std::vector<std::string> PhotoNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        // Keeps every name that does not start with ".Captions-", and also keeps such a name when
        // it contains ".tmp". A temporary backup file left in the folder therefore shows up here
        // and breaks the comparison.
        if (!name.starts_with(".Captions-") || name.find(".tmp") != std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a fresh temporary folder, an app whose options file lives inside it, and fixed
// settings. Members are built in declaration order, so dir exists before app's initializer calls
// Options(), which uses dir.File. They are destroyed in reverse order, so the window closes before
// the folder goes.
struct FileCommands : ::testing::Test {
    FileCommands() : app(Options()) {
        // The trash test expects deleted photos under .data/Trash/files, inside the temporary
        // folder rather than the user's own data folder.
        setenv("XDG_DATA_HOME", dir.File(".data").c_str(), 1);
        // The Alt+C test expects this name inside the rights notice.
        app.m_strOwnerName = "Ann Example";
        AppSettings& settings = CurrentSettings();
        // With order 1 the list is sorted by file name, which is the order every expected list
        // below is written in.
        settings.m_nSortOrder = 1;
        settings.m_bFastLoad = 0;
        settings.m_bAutoName = 0;
        fs::create_directories(dir.File("src/sub"));
        fs::create_directories(dir.File("dest"));
    }
    StartupOptions Options() {
        StartupOptions options;
        options.optionsPath = dir.File(".options.dat");
        return options;
    }
    // Copies a camera JPEG to name, relative to the temporary folder, and writes the given
    // keywords into its EXIF. It then sets the file's modification time back one day.
    std::string Photo(const std::string& name, const std::string& keywords) {
        std::string path = CopyTestData("cameras/Canon_40D.jpg", dir.File(name));
        metadata::ExifData exif;
        EXPECT_TRUE(metadata::ReadPhotoExif(path, exif));
        exif.SetKeywords(keywords);
        EXPECT_TRUE(metadata::WritePhotoExif(path, exif));
        platform::FileStatus status;
        platform::GetFileStatus(path, status);
        status.modified -= 86400;  // a day old, so that a copy that takes "now" shows
        platform::SetFileTimes(path, status);
        return path;
    }
    // The window on a folder, or on a folder tree as a search lists it.
    void Open(const std::string& folder, bool subfolders = false) {
        // An ASSERT inside a void helper returns only from the helper. If no window opens, the
        // calling test goes on and fails at its next use of window.
        window = OpenActiveMainWindow();
        ASSERT_TRUE(window);
        // The list is cleared first, so it holds only what this scan finds.
        window->OpenFolder().ClearPhotoList();
        folder::ScanObserver everything;
        window->OpenFolder().ScanFolder(folder, subfolders, true, everything);
    }
    // Triggers the action that carries the resource id, as a menu choice would, without going
    // through a menu or a key.
    void Command(int id) { FindControl<QAction>(window.get(), id)->trigger(); }
    void ChooseDestination(const std::string& folder) {
        // The prompter hands each dialog to this callback. Any dialog that is not a folder chooser
        // is rejected. The folder chooser gets the folder selected and accepted, and its result
        // code is returned. folder is captured by value because the callback outlives this call.
        prompter.onDialog = [folder](QDialog& dialog) {
            auto* choice = dynamic_cast<CFolderDialog*>(&dialog);
            if (!choice) return int(QDialog::Rejected);
            choice->SelectFolder(folder);
            choice->accept();
            return choice->result();
        };
    }
    // Captions of every message the prompter recorded, in the order they were shown.
    std::vector<std::string> Captions() {
        std::vector<std::string> captions;
        for (const auto& m : prompter.messages) captions.push_back(m.caption);
        return captions;
    }
    // Gives "" rather than failing when no message has been shown.
    std::string LastText() { return prompter.messages.empty() ? "" : prompter.messages.back().text; }
    QStringList ListNames() { return ListedNames(*window); }

    TempDir dir;
    CPhotoApp app;
    ScriptedPrompter prompter;
    std::unique_ptr<CPhotoEditDlg> window;
};

}  // namespace

// a, b and c are in src, and dest already holds its own b and c. That makes exactly two replace
// prompts, followed by the success message.
TEST_F(FileCommands, CopyAsksBeforeReplacingAndLosesNothing) {
    std::string a = Photo("src/a.jpg", "one"), b = Photo("src/b.jpg", "two"), c = Photo("src/c.jpg", "three");
    WriteFile(dir.File("dest/b.jpg"), "the destination's own b");
    WriteFile(dir.File("dest/c.jpg"), "the destination's own c");
    Open(dir.File("src/"));
    ChooseDestination(dir.File("dest/"));
    // Answers are used up in prompt order: the first goes to b, the second to c.
    prompter.answers = {MsgResult::No, MsgResult::Yes};  // keep b, replace c
    Command(res::ID_COPY_PHOTOS);

    EXPECT_EQ(Captions(), (std::vector<std::string>{"Confirm File Replace", "Confirm File Replace", "Success"}));
    EXPECT_NE(prompter.messages[0].text.find("\"b.jpg\""), std::string::npos) << prompter.messages[0].text;
    // The count is 3 even though b was kept.
    EXPECT_EQ(LastText(), "3 file(s) copied.");
    EXPECT_EQ(ReadFile(dir.File("dest/a.jpg")), ReadFile(a));
    EXPECT_EQ(ReadFile(dir.File("dest/b.jpg")), "the destination's own b");
    EXPECT_EQ(ReadFile(dir.File("dest/c.jpg")), ReadFile(c));
    EXPECT_EQ(PhotoNames(dir.File("dest/")), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}))
        << "no temporary file left behind";
    platform::FileStatus source, copy;
    platform::GetFileStatus(a, source);
    platform::GetFileStatus(dir.File("dest/a.jpg"), copy);
    // Photo set the source a day in the past, so an equal time shows the copy did not take the
    // current time.
    EXPECT_EQ(copy.modified, source.modified) << "a copy keeps the photo's date";
    // A fresh store finds the record under the copy's new path, and still finds b's record under
    // its old one.
    EXPECT_EQ(BackedUpKeywords(dir.File("dest/a.jpg")), "one") << "the backup follows the copy";
    EXPECT_EQ(BackedUpKeywords(b), "two") << "and stays with the original";
    EXPECT_EQ(ListNames(), (QStringList{"a.jpg", "b.jpg", "c.jpg"})) << "a copy leaves the list as it was";
}

// Every destination file conflicts. YesToAll must stop the prompting after the first question.
TEST_F(FileCommands, YesToAllAndCancel) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        Photo(std::string("src/") + name, name);
        WriteFile(dir.File("dest/") + name, "old");
    }
    Open(dir.File("src/"));
    ChooseDestination(dir.File("dest/"));
    prompter.answers = {MsgResult::YesToAll};
    Command(res::ID_COPY_PHOTOS);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Confirm File Replace", "Success"})) << "asked once";
    // Photo was given each name as its keywords, so c's keywords being "c.jpg" shows the new photo
    // replaced "old".
    EXPECT_EQ(Keywords(dir.File("dest/c.jpg")), "c.jpg");

    // Restores the conflicts for the second round. The messages are cleared so that Captions()
    // shows only this round.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) WriteFile(dir.File("dest/") + name, "old");
    prompter.messages.clear();
    // Yes replaces a. Cancel at b stops the whole copy, so neither b nor c is touched.
    prompter.answers = {MsgResult::Yes, MsgResult::Cancel};
    Command(res::ID_COPY_PHOTOS);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Confirm File Replace", "Confirm File Replace"}))
        << "a cancelled copy reports no success";
    EXPECT_EQ(Keywords(dir.File("dest/a.jpg")), "a.jpg");
    EXPECT_EQ(ReadFile(dir.File("dest/b.jpg")), "old");
    EXPECT_EQ(ReadFile(dir.File("dest/c.jpg")), "old");
}

// A subfolder scan lists deep.jpg from src/sub next to top.jpg, sorted by name.
TEST_F(FileCommands, MovingASearchResultFromSeveralFoldersTakesTheirBackupsAlong) {
    std::string top = Photo("src/top.jpg", "top");
    std::string deep = Photo("src/sub/deep.jpg", "deep");
    Open(dir.File("src/"), true);
    ASSERT_EQ(ListNames(), (QStringList{"deep.jpg", "top.jpg"}));
    // Stripped meanwhile by another program: its keywords live on in the backup only.
    metadata::ExifData none;
    WriteFile(deep, ReadFile(deep));  // a new time
    // Writing an empty ExifData strips the keywords from the file, so only the backup still holds
    // "deep".
    ASSERT_TRUE(metadata::WritePhotoExif(deep, none));

    // Row 1 is top.jpg in name order. The test checks that the same row and photo stay selected
    // after the move.
    window->PhotoListBox()->setCurrentRow(1);
    ChooseDestination(dir.File("dest/"));
    Command(res::ID_MOVE_PHOTOS);
    EXPECT_EQ(LastText(), "2 file(s) moved.");
    EXPECT_FALSE(fs::exists(top));
    EXPECT_FALSE(fs::exists(deep));
    EXPECT_EQ(PhotoNames(dir.File("dest/")), (std::vector<std::string>{"deep.jpg", "top.jpg"}));
    // The list follows the photos, and the user stays on the same photo.
    EXPECT_EQ(ListNames(), (QStringList{"deep.jpg", "top.jpg"}));
    EXPECT_EQ(window->PhotoListBox()->currentRow(), 1);
    // The folder box switches to the destination even though the photos came from two folders.
    EXPECT_EQ(window->FolderBox()->text().toStdString(), dir.File("dest/"));
    EXPECT_EQ(FindControl<QLineEdit>(window.get(), res::IDC_KEYWORDS)->text(), "top");
    EXPECT_EQ(BackedUpKeywords(dir.File("dest/deep.jpg")), "deep");
    EXPECT_EQ(BackedUpKeywords(top), "<none>") << "the record moved with the photo";

    // Opened in its new folder, the stripped photo gets its keywords back.
    CurrentSettings().m_strRestoreExif = "Always";
    // Accepts whatever dialog the scan shows, so that the restore runs without stopping.
    prompter.onDialog = [](QDialog&) { return int(QDialog::Accepted); };
    window->OpenFolder().ScanFolderWithProgress(dir.File("dest/"));
    EXPECT_EQ(Keywords(dir.File("dest/deep.jpg")), "deep");
}

// Under "Never", the moved photo is still listed after a successful one-file move.
TEST_F(FileCommands, MoveWithNeverLeavesTheEntriesListed) {
    Photo("src/a.jpg", "a");
    CurrentSettings().m_strRestoreExif = "Never";
    Open(dir.File("src/"));
    ChooseDestination(dir.File("dest/"));
    Command(res::ID_MOVE_PHOTOS);
    EXPECT_EQ(LastText(), "1 file(s) moved.");
    EXPECT_EQ(ListNames(), QStringList{"a.jpg"});
}

// The first delete is declined with No, so the photo must remain.
TEST_F(FileCommands, TrashAsksInTheSingularAndEmptiesTheList) {
    std::string a = Photo("src/a.jpg", "a");
    Open(dir.File("src/"));
    prompter.answers = {MsgResult::No};
    Command(res::ID_DELETE_PHOTOS);
    EXPECT_EQ(prompter.messages.back().caption, "Confirm delete");
    EXPECT_EQ(LastText(), "Are you sure you want to move this photo to\nthe trash?");
    EXPECT_TRUE(fs::exists(a));

    // No answers are scripted now, and this delete goes ahead with the prompter's default reply.
    Command(res::ID_DELETE_PHOTOS);
    EXPECT_EQ(LastText(), "1 file(s) deleted.");
    EXPECT_FALSE(fs::exists(a));
    // The file lands in the trash under XDG_DATA_HOME, set by the fixture.
    EXPECT_TRUE(fs::exists(dir.File(".data/Trash/files/a.jpg")));
    EXPECT_TRUE(ListNames().isEmpty());
    EXPECT_TRUE(FindControl<QLineEdit>(window.get(), res::IDC_KEYWORDS)->text().isEmpty()) << "the form is cleared";

    prompter.messages.clear();
    Command(res::ID_DELETE_PHOTOS);
    // With nothing listed, the command shows no confirmation at all.
    EXPECT_TRUE(prompter.messages.empty()) << "an empty list asks nothing";
}

TEST_F(FileCommands, TrashAsksWithTheCountForSeveral) {
    Photo("src/a.jpg", "a");
    Photo("src/b.jpg", "b");
    Open(dir.File("src/"));
    prompter.answers = {MsgResult::Cancel};
    Command(res::ID_DELETE_PHOTOS);
    // The prompt names the count. Cancel declines just as No does, and both photos stay listed.
    EXPECT_EQ(LastText(), "Are you sure you want to move these 2 photos\nto the trash?");
    EXPECT_EQ(ListNames(), (QStringList{"a.jpg", "b.jpg"}));
}

// The editor path points at a file that does not exist inside the temporary folder.
TEST_F(FileCommands, AnEditorThatDoesNotExistIsReported) {
    Photo("src/a.jpg", "a");
    CurrentSettings().m_strEditor = dir.File("no-such-editor");
    Open(dir.File("src/"));
    auto* keywords = FindControl<QLineEdit>(window.get(), res::IDC_KEYWORDS);
    keywords->setFocus();
    // Typing one character into keywords leaves an unsaved change, so the command asks about
    // saving before it runs the editor.
    QTest::keyClicks(keywords, "x");
    prompter.answers = {MsgResult::Cancel};
    Command(res::ID_EDIT_EXTERNALLY);
    EXPECT_EQ(Captions(), std::vector<std::string>{"Save changes"}) << "unsaved keywords first; Cancel stops";

    // No lets the command go past the save prompt and try to start the editor, which fails with
    // the path in the message.
    prompter.answers = {MsgResult::No};
    Command(res::ID_EDIT_EXTERNALLY);
    EXPECT_EQ(prompter.messages.back().caption, "Cannot Run External Editor");
    EXPECT_EQ(LastText(), "Unable to start specified external image editor:\n" + dir.File("no-such-editor") +
                              "\nYou may need to change the editor in the Options page.");
}

// Alt+C replaces the selected text in the keywords field. The year comes from the photo, and the
// name comes from the fixture.
TEST_F(FileCommands, AltCTypesTheRightsNoticeIntoKeywordsOrCaption) {
    Photo("src/a.jpg", "sea beach");  // taken in 2008
    Open(dir.File("src/"));
    auto* keywords = FindControl<QLineEdit>(window.get(), res::IDC_KEYWORDS);
    keywords->setFocus();
    // setSelection starts at index 4 and spans 5 characters, which covers "beach" in "sea beach".
    keywords->setSelection(4, 5);  // "beach"
    QTest::keyClick(keywords, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(keywords->text(), QString::fromUtf8("sea Copyright \u00A9 2008, Ann Example. All Rights Reserved."));
    // The inserted notice counts as an edit, so Save becomes enabled.
    EXPECT_TRUE(FindControl<QWidget>(window.get(), res::ID_SAVE_CHANGES)->isEnabled());

    auto* caption = FindControl<QPlainTextEdit>(window.get(), res::IDC_CAPTION);
    caption->setFocus();
    QTest::keyClick(caption, Qt::Key_C, Qt::AltModifier);
    // In the caption the notice is split over two lines, and with nothing selected it fills the
    // empty field.
    EXPECT_EQ(caption->toPlainText(), QString::fromUtf8("Copyright \u00A9 2008, Ann Example.\nAll Rights Reserved."));

    auto* fileName = FindControl<QLineEdit>(window.get(), res::IDC_FILE_NAME);
    fileName->setFocus();
    QString before = fileName->text();
    QTest::keyClick(fileName, Qt::Key_C, Qt::AltModifier);
    // The file-name field must not take the notice.
    EXPECT_EQ(fileName->text(), before) << "nowhere else";
}
