// The main window's editing state and save, driven through its controls and
// keys as a user would, on real files in a temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/current_settings.h"
#include "backup/backup_store.h"
#include "editor/photo_edit_dlg.h"
#include "folder/browse_for_folder.h"
#include "metadata/jpeg_file.h"
#include "platform/file_status.h"
#include "preview/preview_dlg.h"
#include "res/control_names.h"
#include "res/resource.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/main_window.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;
using platform::MsgResult;

namespace {

// The Base colour of a field holding a value the program proposed: copied forward, numbered or
// named automatically.
const QColor kPaleYellow(255, 255, 170);

// A photo whose fields are already set, or none when all are empty.
void MakePhoto(const std::string& path, int width, int height, const std::string& keywords = {},
               const std::string& caption = {}) {
    WriteFile(path, MakeFlatJpeg(width, height, JpegKind::Colour, 40, 90, 140));
    // With both fields empty no EXIF block is written, and the photo holds only what MakeFlatJpeg
    // gave it.
    if (keywords.empty() && caption.empty()) return;
    metadata::ExifData exif;
    if (!keywords.empty()) exif.SetKeywords(keywords);
    if (!caption.empty()) exif.SetCaption(caption);
    ASSERT_TRUE(metadata::WritePhotoExif(path, exif));
}

// EXPECT rather than ASSERT, because gtest's ASSERT needs a void function; a failed read is
// reported and an empty ExifData is returned.
metadata::ExifData ExifOf(const std::string& path) {
    metadata::ExifData exif;
    EXPECT_TRUE(metadata::ReadPhotoExif(path, exif));
    return exif;
}

// Absent keywords read as "", so tests can compare files that were never written.
std::string Keywords(const std::string& path) { return ExifOf(path).GetKeywords().value_or(""); }

struct EditingWindow : ::testing::Test {
    // Runs before each test body: the trash goes under the temporary folder through XDG_DATA_HOME
    // (the delete test finds it in .data/Trash), and the shared settings start from defaults.
    EditingWindow() {
        setenv("XDG_DATA_HOME", dir.File(".data").c_str(), 1);
        AppSettings& settings = CurrentSettings();
        settings = AppSettings{};
        settings.m_nSortOrder = 1;  // by file name, so the order is known
        settings.m_bFastLoad = 0;
        // File names stay the photo's own unless a test switches automatic naming on.
        settings.m_bAutoName = 0;
    }
    // CurrentSettings is shared by every test, so it is reset again here for the next one.
    ~EditingWindow() override { CurrentSettings() = AppSettings{}; }

    // Opens the window on the folder as a user would find it after Browse.
    void Open() {
        // The tests read fields right after Open, so they depend on the scan having loaded the
        // first photo by the time it returns.
        window = OpenActiveMainWindow();
        ASSERT_TRUE(window);
        window->OpenFolder().ScanFolderWithProgress(dir.Path());
    }

    QLineEdit* Line(int id) { return FindControl<QLineEdit>(window.get(), id); }
    QPlainTextEdit* Caption() { return FindControl<QPlainTextEdit>(window.get(), res::IDC_CAPTION); }
    // The caption is a QPlainTextEdit; every other field looked up here is a QLineEdit.
    QString Text(int id) { return id == res::IDC_CAPTION ? Caption()->toPlainText() : Line(id)->text(); }
    QColor Colour(int id) { return FindControl<QWidget>(window.get(), id)->palette().color(QPalette::Base); }
    bool Enabled(int id) { return FindControl<QWidget>(window.get(), id)->isEnabled(); }
    int Row() { return window->PhotoListBox()->currentRow(); }
    QString RowText(int row) { return window->PhotoListBox()->text(row); }
    // Controls are named "id" followed by their number; "id42" gives 42, and any other focus, or
    // no focus at all, gives 0.
    int FocusId() {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->objectName().startsWith("id") ? focus->objectName().mid(2).toInt() : 0;
    }
    // Selecting all first makes the typed keys replace the field's text rather than add to it;
    // keyClicks sends real key events, so the window's change handling runs as it would for a
    // user.
    void Type(int id, const QString& text) {
        QWidget* field = FindControl<QWidget>(window.get(), id);
        field->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(field)) line->selectAll();
        else Caption()->selectAll();
        QTest::keyClicks(field, text);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Keys go to the focused widget, as a keyboard's would, and to the window only when
        // nothing has the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key(key), mods);
    }
    void Press(int id) { FindControl<QPushButton>(window.get(), id)->click(); }
    void PressInPreview(int id) { FindControl<QPushButton>(window->Preview(), id)->click(); }
    std::vector<std::string> Captions() {
        std::vector<std::string> captions;
        for (const auto& m : prompter.messages) captions.push_back(m.caption);
        return captions;
    }

    // Members are destroyed in reverse order, so the window goes first, the prompter next, and the
    // temporary folder last.
    TempDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<CPhotoEditDlg> window;
};

}  // namespace

// Keywords off and grade on at the start: the check boxes and enabled fields follow these
// settings, and the focus goes to the first field in FieldOrder.
TEST_F(EditingWindow, SelectingAPhotoFillsItsFieldsAndFocusesTheFirstEnabledField) {
    MakePhoto(dir.File("a.jpg"), 64, 48, "Beach", "Sunset\r\nover the bay");
    CurrentSettings().m_bKeywordsOn = 0;
    CurrentSettings().m_bGradeOn = 1;
    Open();
    EXPECT_FALSE(FindControl<QCheckBox>(window.get(), res::IDC_KEYWORDS_ON)->isChecked()) << "boxes follow the settings";
    EXPECT_TRUE(FindControl<QCheckBox>(window.get(), res::IDC_GRADE_ON)->isChecked());
    EXPECT_EQ(Text(res::IDC_KEYWORDS), "Beach");
    // The CR LF stored in the file is shown as a single line break.
    EXPECT_EQ(Text(res::IDC_CAPTION), "Sunset\nover the bay");
    EXPECT_EQ(Text(res::IDC_FILE_NAME), "a.jpg");
    EXPECT_FALSE(Enabled(res::IDC_KEYWORDS));
    EXPECT_TRUE(Enabled(res::IDC_GRADE));
    EXPECT_FALSE(Enabled(res::IDC_SEQUENCE));
    // FieldOrder lists only the enabled fields: keywords and sequence are left out.
    EXPECT_EQ(window->Form().FieldOrder(), (std::vector<int>{res::IDC_CAPTION, res::IDC_GRADE, res::IDC_FILE_NAME}));
    EXPECT_EQ(FocusId(), res::IDC_CAPTION) << "the first enabled field";
    EXPECT_EQ(Line(res::IDC_FOLDER)->text().toStdString(), dir.Path());
    EXPECT_FALSE(Line(res::IDC_FOLDER)->hasSelectedText()) << "no highlight left in a box the user is not in";
    EXPECT_EQ(Line(res::IDC_FOLDER)->cursorPosition(), Line(res::IDC_FOLDER)->text().size()) << "its end in view";
    EXPECT_FALSE(Enabled(res::ID_SAVE_CHANGES)) << "nothing changed yet";
    EXPECT_FALSE(Enabled(res::ID_REVERT));

    // Any typing enables Save and Revert; Esc brings back the loaded empty grade and disables Save
    // again.
    Type(res::IDC_GRADE, "A");
    EXPECT_TRUE(Enabled(res::ID_SAVE_CHANGES));
    EXPECT_TRUE(Enabled(res::ID_REVERT));
    Key(Qt::Key_Escape);
    EXPECT_EQ(Text(res::IDC_GRADE), "") << "Esc reverts";
    EXPECT_FALSE(Enabled(res::ID_SAVE_CHANGES));
}

TEST_F(EditingWindow, WithoutAPhotoNothingTakesTypingAndEnterDoesNothing) {
    Open();  // an empty folder
    for (int id : {res::IDC_KEYWORDS, res::IDC_CAPTION, res::IDC_FILE_NAME, res::ID_SAVE_CHANGES, res::ID_DELETE_PHOTO})
        EXPECT_FALSE(Enabled(id)) << id;
    // An enable box switched now is shown but not stored.
    FindControl<QCheckBox>(window.get(), res::IDC_GRADE_ON)->click();
    EXPECT_EQ(CurrentSettings().m_bGradeOn, 0);
    EXPECT_TRUE(prompter.messages.empty());
}

// Without settings, keywords are on and take the first focus; switching them off passes the focus
// to the caption, and switching them back on takes it back.
TEST_F(EditingWindow, AnEnableBoxSwitchesItsFieldAndTheFocusFollows) {
    MakePhoto(dir.File("a.jpg"), 64, 48);
    Open();
    ASSERT_EQ(FocusId(), res::IDC_KEYWORDS);
    auto* keywordsOn = FindControl<QCheckBox>(window.get(), res::IDC_KEYWORDS_ON);
    keywordsOn->click();
    EXPECT_FALSE(Enabled(res::IDC_KEYWORDS));
    EXPECT_EQ(FocusId(), res::IDC_CAPTION) << "the field that had the focus hands it on";
    EXPECT_EQ(CurrentSettings().m_bKeywordsOn, 0) << "remembered for the next photo";
    keywordsOn->click();
    EXPECT_TRUE(Enabled(res::IDC_KEYWORDS));
    EXPECT_EQ(FocusId(), res::IDC_KEYWORDS) << "a field switched on takes the focus";
    EXPECT_EQ(CurrentSettings().m_bKeywordsOn, 1);
}

TEST_F(EditingWindow, TheNeedsWorkBoxBesideThePreviewMarksThePhotoWhenSaved) {
    MakePhoto(dir.File("a.jpg"), 64, 48);
    // Advance on save is off so the window stays on a.jpg, and Ctrl+W acts on the photo just
    // saved.
    CurrentSettings().m_bAdvanceOnSave = 0;
    Open();
    auto* needsWork = FindControl<QCheckBox>(window->Preview(), res::IDC_NEEDS_WORK);
    ASSERT_TRUE(needsWork->isEnabled());
    needsWork->click();
    EXPECT_TRUE(Enabled(res::ID_SAVE_CHANGES));
    Press(res::ID_SAVE_CHANGES);
    EXPECT_EQ(ExifOf(dir.File("a.jpg")).GetNeedsWork(), true);
    Key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(needsWork->isChecked()) << "Ctrl+W unmarks it";
}

TEST_F(EditingWindow, CopiesTheLastSavedKeywordsAndCaptionForwardInPaleYellow) {
    MakePhoto(dir.File("1.jpg"), 64, 48);
    MakePhoto(dir.File("2.jpg"), 64, 48);
    MakePhoto(dir.File("3.jpg"), 64, 48, "Own keywords");
    // The second photo's bytes before any save, to show later that stepping past it leaves the
    // file untouched.
    std::string second = ReadFile(dir.File("2.jpg"));
    Open();
    Type(res::IDC_KEYWORDS, "Beach");
    Key(Qt::Key_Return);
    EXPECT_EQ(FocusId(), res::IDC_CAPTION) << "Enter moves to the next field";
    QTest::keyClicks(Caption(), "Sunset");
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Keywords(dir.File("1.jpg")), "Beach");

    ASSERT_EQ(Row(), 1) << "the save moved on";
    EXPECT_EQ(Text(res::IDC_KEYWORDS), "Beach");
    EXPECT_EQ(Text(res::IDC_CAPTION), "Sunset");
    EXPECT_EQ(Colour(res::IDC_KEYWORDS), kPaleYellow);
    EXPECT_EQ(Colour(res::IDC_CAPTION), kPaleYellow);
    // A disabled field shows the palette's Button colour, not the pale yellow.
    EXPECT_EQ(Colour(res::IDC_GRADE), QApplication::palette().color(QPalette::Button)) << "disabled";
    EXPECT_EQ(FocusId(), res::IDC_KEYWORDS);

    // PageDown from a photo holding only copied values asks nothing and writes nothing.
    Key(Qt::Key_PageDown);
    ASSERT_EQ(Row(), 2);
    EXPECT_TRUE(prompter.messages.empty()) << "copied values are no change of the user's";
    EXPECT_EQ(ReadFile(dir.File("2.jpg")), second) << "and are not written";
    // The third photo's own keywords win over the copy and lose the yellow, while its empty
    // caption still takes the copied one.
    EXPECT_EQ(Text(res::IDC_KEYWORDS), "Own keywords") << "a photo's own keywords stay";
    EXPECT_EQ(Colour(res::IDC_KEYWORDS), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(Text(res::IDC_CAPTION), "Sunset");
}

TEST_F(EditingWindow, LeavingAChangedPhotoAsksAndFollowsTheAnswer) {
    struct Case {
        MsgResult answer;
        int rowAfter;
        std::string keywordsInFile;
    } cases[] = {
        {MsgResult::No, 1, ""},
        {MsgResult::Cancel, 0, ""},
        {MsgResult::Yes, 1, "typed"},
    };
    MakePhoto(dir.File("a.jpg"), 64, 48);
    MakePhoto(dir.File("b.jpg"), 64, 48);
    CurrentSettings().m_bAdvanceOnSave = 0;
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Each case starts on row 0 with fresh typing; selecting row 1 is what raises the
        // question.
        window->PhotoListBox()->setCurrentRow(0);
        Type(res::IDC_KEYWORDS, "typed");
        prompter.messages.clear();
        prompter.answers = {c.answer};
        window->PhotoListBox()->setCurrentRow(1);
        ASSERT_EQ(prompter.messages.size(), 1u);
        EXPECT_EQ(prompter.messages[0].caption, "Save changes");
        EXPECT_EQ(prompter.messages[0].text, "You made changes to \"a.jpg\".\nSave them?");
        EXPECT_EQ(Row(), c.rowAfter);
        // No and Cancel leave a.jpg without keywords; only Yes writes "typed" before moving on.
        EXPECT_EQ(Keywords(dir.File("a.jpg")), c.keywordsInFile);
        if (c.answer == MsgResult::Cancel) {
            EXPECT_EQ(Text(res::IDC_KEYWORDS), "typed") << "still on the photo";
        }
    }
    // Closing asks too; Cancel keeps the window open.
    Type(res::IDC_KEYWORDS, "again");
    // The first close meets Cancel and the window stays shown; the second gets No, closes, and
    // nothing is saved.
    prompter.answers = {MsgResult::Cancel};
    window->close();
    EXPECT_TRUE(window->isVisible());
    prompter.answers = {MsgResult::No};
    window->close();
    EXPECT_FALSE(window->isVisible());
}

// Numbering starts off; the first Ctrl+N switches it on with 1 proposed and the focus in the box.
TEST_F(EditingWindow, NumberingOnWithCtrlNStartsAtOneAndAdvancesWithEachSave) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) MakePhoto(dir.File(name), 64, 48);
    Open();
    EXPECT_FALSE(Enabled(res::IDC_SEQUENCE));
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(Enabled(res::IDC_SEQUENCE));
    EXPECT_EQ(Text(res::IDC_SEQUENCE), "1");
    EXPECT_EQ(FocusId(), res::IDC_SEQUENCE);
    EXPECT_EQ(Colour(res::IDC_SEQUENCE), kPaleYellow) << "1 is what numbering proposes";
    // 9 is typed and saved, so the next photo is offered 10, again in pale yellow.
    Type(res::IDC_SEQUENCE, "9");
    Type(res::IDC_KEYWORDS, "x");
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Row(), 1);
    EXPECT_EQ(Text(res::IDC_SEQUENCE), "10");
    EXPECT_EQ(Colour(res::IDC_SEQUENCE), kPaleYellow);
    Key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(Enabled(res::IDC_SEQUENCE)) << "Ctrl+N again turns it off";
}

TEST_F(EditingWindow, AutomaticNamesFollowTheFieldsAndUseTheLastSavedName) {
    CurrentSettings().m_bAutoName = 1;
    // %K and %C take the keywords and caption; "Beach" and "Sunset" give "Beach - Sunset", and
    // .jpg is added to it.
    CurrentSettings().m_strAutoNameFormat = "%K - %C";
    MakePhoto(dir.File("a.jpg"), 64, 48);
    MakePhoto(dir.File("b.jpg"), 64, 48);
    Open();
    EXPECT_EQ(Text(res::IDC_FILE_NAME), "a.jpg") << "an empty name falls back to the photo's own";
    Type(res::IDC_KEYWORDS, "Beach");
    Type(res::IDC_CAPTION, "Sunset");
    EXPECT_EQ(Text(res::IDC_FILE_NAME), "Beach - Sunset.jpg");
    EXPECT_EQ(Colour(res::IDC_FILE_NAME), kPaleYellow);
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(platform::FileExists(dir.File("Beach - Sunset.jpg")));
    EXPECT_EQ(RowText(0), "Beach - Sunset.jpg");
    ASSERT_EQ(Row(), 1);
    // b.jpg gets the same keywords and caption copied forward, so the automatic name comes out the
    // same.
    EXPECT_EQ(Text(res::IDC_FILE_NAME), "Beach - Sunset.jpg") << "copied fields give the same name";

    // Ctrl+F swaps between the photo's own name and the automatic one.
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Text(res::IDC_FILE_NAME), "b.jpg");
    Key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Text(res::IDC_FILE_NAME), "Beach - Sunset.jpg");
    EXPECT_EQ(FocusId(), res::IDC_FILE_NAME);
    // A name typed by hand is left alone when the fields change.
    Type(res::IDC_FILE_NAME, "Mine.jpg");
    Type(res::IDC_KEYWORDS, "Dunes");
    EXPECT_EQ(Text(res::IDC_FILE_NAME), "Mine.jpg");
}

TEST_F(EditingWindow, SaveEdgesThroughTheWindow) {
    MakePhoto(dir.File("dscn0172.jpg"), 64, 48);
    MakePhoto(dir.File("e.jpg"), 64, 48);
    MakePhoto(dir.File("f.jpg"), 64, 48);
    CurrentSettings().m_bAdvanceOnSave = 0;
    platform::FileStatus before;
    ASSERT_TRUE(platform::GetFileStatus(dir.File("e.jpg"), before));
    Open();

    // Only the case differs from the name on disk: the file is renamed, and the list row follows.
    Type(res::IDC_FILE_NAME, "DSCN0172.jpg");
    Key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(RowText(0), "DSCN0172.jpg") << "a change of case alone";
    EXPECT_TRUE(platform::FileExists(dir.File("DSCN0172.jpg")));
    EXPECT_FALSE(platform::FileExists(dir.File("dscn0172.jpg")));

    window->PhotoListBox()->setCurrentRow(1);
    // Making e.jpg read-only raises the Read-only File question; after the save the file keeps
    // mode 0444 and the same modification time, down to the nanosecond.
    ASSERT_EQ(chmod(dir.File("e.jpg").c_str(), 0444), 0);
    Type(res::IDC_FILE_NAME, "Holiday");
    Type(res::IDC_KEYWORDS, "kept read-only");
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Captions(), (std::vector<std::string>{"Read-only File"})) << "answered Yes";
    platform::FileStatus after;
    ASSERT_TRUE(platform::GetFileStatus(dir.File("Holiday.jpg"), after)) << ".jpg appended";
    EXPECT_EQ(after.mode & 07777, 0444u);
    EXPECT_EQ(after.modified, before.modified);
    EXPECT_EQ(after.modifiedNs, before.modifiedNs);
    EXPECT_EQ(Keywords(dir.File("Holiday.jpg")), "kept read-only");
    // The name the photo had before its first rename is stored in its EXIF.
    EXPECT_EQ(ExifOf(dir.File("Holiday.jpg")).GetOriginalFileName(), "e.jpg") << "the first name is kept in the photo";

    // A different file of the new name is never replaced.
    window->PhotoListBox()->setCurrentRow(2);
    prompter.messages.clear();
    // Holiday.jpg now belongs to e's file, so f.jpg's save is refused, and both files stay as they
    // were.
    Type(res::IDC_FILE_NAME, "Holiday.jpg");
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Captions(), (std::vector<std::string>{"Duplicate file name"}));
    EXPECT_EQ(prompter.messages[0].text,
              "Another file named \"Holiday.jpg\" already exists.\nPlease choose a different file name.");
    EXPECT_TRUE(platform::FileExists(dir.File("f.jpg")));
    EXPECT_EQ(Keywords(dir.File("Holiday.jpg")), "kept read-only");

    prompter.messages.clear();
    // The colon makes the name invalid, and f.jpg is left in place.
    Type(res::IDC_FILE_NAME, "a:b.jpg");
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Captions(), (std::vector<std::string>{"Invalid file name"}));
    EXPECT_TRUE(platform::FileExists(dir.File("f.jpg")));
}

TEST_F(EditingWindow, RotationTurnsThePreviewAndTheFileOnlyWhenSaved) {
    MakePhoto(dir.File("a.jpg"), 64, 32);
    MakePhoto(dir.File("b.jpg"), 64, 32);
    CurrentSettings().m_bAdvanceOnSave = 0;
    Open();
    std::string original = ReadFile(dir.File("a.jpg"));
    // Two quarter turns right and two left bring the turn back to 0, so there is nothing to save.
    for (int id : {res::ID_ROTATE_RIGHT, res::ID_ROTATE_RIGHT, res::ID_ROTATE_LEFT, res::ID_ROTATE_LEFT})
        PressInPreview(id);
    EXPECT_FALSE(Enabled(res::ID_SAVE_CHANGES)) << "back where it started";
    PressInPreview(res::ID_ROTATE_RIGHT);
    // The 64×32 image turned a quarter shows 32 wide at once; the file's bytes change only on
    // Ctrl+S, after which the JPEG is 32×64.
    EXPECT_EQ(window->Display().Image().Width(), 32) << "the preview turns at once";
    EXPECT_EQ(ReadFile(dir.File("a.jpg")), original) << "the file does not";
    Key(Qt::Key_S, Qt::ControlModifier);
    int width = 0, height = 0;
    {
        DecodedPhoto decoded;
        ASSERT_TRUE(DecodeJpegFile(dir.File("a.jpg"), true, decoded));
        width = decoded.jpegWidth;
        height = decoded.jpegHeight;
    }
    EXPECT_EQ(width, 32);
    EXPECT_EQ(height, 64);
    EXPECT_FALSE(Enabled(res::ID_SAVE_CHANGES));
    EXPECT_EQ(window->Display().Image().Width(), 32) << "the display stays right after the save";

    // Revert after turning twice shows the image as decoded, with nothing left to save.
    window->PhotoListBox()->setCurrentRow(1);
    // Two left turns make a half turn; Revert brings rotation back to 0, so the full 64 width
    // shows again.
    PressInPreview(res::ID_ROTATE_LEFT);
    PressInPreview(res::ID_ROTATE_LEFT);
    EXPECT_TRUE(Enabled(res::ID_REVERT));
    Press(res::ID_REVERT);
    EXPECT_EQ(window->State().rotation, 0);
    EXPECT_EQ(window->Display().Image().Width(), 64);
    EXPECT_FALSE(Enabled(res::ID_SAVE_CHANGES));
    EXPECT_FALSE(Enabled(res::ID_REVERT));
}

TEST_F(EditingWindow, AFailedTurnIsReportedAndKeepsTheUserOnThePhoto) {
    MakePhoto(dir.File("a.jpg"), 64, 48);
    MakePhoto(dir.File("b.jpg"), 64, 48);
    Open();
    // Another program damages the photo after it was shown.
    WriteFile(dir.File("a.jpg"), "no longer a JPEG");
    PressInPreview(res::ID_ROTATE_RIGHT);
    Type(res::IDC_KEYWORDS, "lost?");
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Captions(), (std::vector<std::string>{"Unable to save changes"}));
    EXPECT_EQ(Row(), 0) << "no advance past an unsaved photo";
    EXPECT_EQ(ReadFile(dir.File("a.jpg")), "no longer a JPEG");
    EXPECT_TRUE(Enabled(res::ID_SAVE_CHANGES)) << "the changes are still there to save";
    EXPECT_EQ(Text(res::IDC_KEYWORDS), "lost?");
    metadata::ExifData backedUp;
    backup::BackupStore store;
    store.Load(window->OpenFolder().Backups().FilePath());
    // Passes if the backup has no entry for a.jpg or one without keywords; the failed save must
    // not have put "lost?" there.
    EXPECT_FALSE(store.GetExif(dir.File("a.jpg"), backedUp) && backedUp.GetKeywords()) << "the backup is unchanged";
}

TEST_F(EditingWindow, DeleteMovesThePhotoToTheTrashAndSelectsTheNeighbour) {
    MakePhoto(dir.File("a.jpg"), 64, 48);
    MakePhoto(dir.File("b.jpg"), 64, 48);
    Open();
    window->PhotoListBox()->setCurrentRow(1);
    Type(res::IDC_KEYWORDS, "unsaved");
    // The only question is the delete confirmation, even with unsaved keywords; No keeps b.jpg.
    prompter.answers = {MsgResult::No};
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Confirm File Delete"})) << "no question about the typing";
    EXPECT_TRUE(platform::FileExists(dir.File("b.jpg"))) << "the user said No";
    // The second Ctrl+D deletes: the file moves into the trash under XDG_DATA_HOME, the last row
    // left is selected, and b.jpg's backup entry goes.
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_FALSE(platform::FileExists(dir.File("b.jpg")));
    EXPECT_TRUE(platform::FileExists(dir.File(".data/Trash/files/b.jpg")));
    EXPECT_EQ(window->PhotoListBox()->count(), 1);
    EXPECT_EQ(Row(), 0) << "the new last photo";
    metadata::ExifData unused;
    EXPECT_FALSE(window->OpenFolder().Backups().GetExif(dir.File("b.jpg"), unused));

    // Deleting the only photo left empties the list, unloads the photo and clears the folder box.
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(window->PhotoListBox()->count(), 0);
    EXPECT_FALSE(window->IsPhotoLoaded());
    EXPECT_TRUE(window->FolderBox()->text().isEmpty());
}

TEST_F(EditingWindow, ANameLongerThanTheLimitIsShownWholeAndLeftAlone) {
    // 70 characters plus .jpg; the long name is shown whole, counts as no edit, and the file keeps
    // it.
    const std::string longName = std::string(70, 'n') + ".jpg";
    MakePhoto(dir.File("a.jpg"), 64, 48);
    MakePhoto(dir.File(longName), 64, 48);
    Open();
    Key(Qt::Key_PageDown);
    ASSERT_EQ(Row(), 1);
    EXPECT_EQ(Text(res::IDC_FILE_NAME).toStdString(), longName);
    EXPECT_FALSE(Enabled(res::ID_SAVE_CHANGES));
    Key(Qt::Key_PageUp);
    EXPECT_EQ(Row(), 0);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(platform::FileExists(dir.File(longName)));
}

// Another program's keywords in the XMP packet or IPTC record are shown with
// ours and kept by a save of the caption alone; captions that differ between
// the copies are named in the status line.
TEST_F(EditingWindow, LoadingShowsWhatEveryCopyHoldsAndSavingKeepsIt) {
    WriteFile(dir.File("a.jpg"), MakeFlatJpeg(64, 48, JpegKind::Colour, 40, 90, 140));
    std::string output;
    // Keywords are written to XPKeywords, XMP-dc:Subject and IPTC:Keywords, and the caption is
    // written differently to XPComment and XMP-dc:Description.
    ASSERT_TRUE(RunCommand("exiftool -q -overwrite_original '-XPKeywords=win;kw' -XMP-dc:Subject=win "
                           "-XMP-dc:Subject=kw -XMP-dc:Subject=lightroom1 -XMP-dc:Subject=lightroom2 "
                           "-IPTC:Keywords=iptc1 -XPComment=Ours '-XMP-dc:Description=From XMP' '" +
                               dir.File("a.jpg") + "' 2>&1",
                           output))
        << output;
    Open();
    // The copies are merged without repeats: win and kw from XPKeywords, then lightroom1 and
    // lightroom2 from XMP, then iptc1 from IPTC.
    EXPECT_EQ(Text(res::IDC_KEYWORDS), "win; kw; lightroom1; lightroom2; iptc1");
    EXPECT_EQ(Text(res::IDC_CAPTION), "From XMP");
    QString status = FindControl<QLabel>(window.get(), res::IDC_STATUS_LINE)->text();
    EXPECT_TRUE(status.contains("Caption copies differed") && status.contains("XMP")) << status.toStdString();

    Type(res::IDC_CAPTION, "Harbour");
    Key(Qt::Key_S, Qt::ControlModifier);
    status = FindControl<QLabel>(window.get(), res::IDC_STATUS_LINE)->text();
    EXPECT_FALSE(status.contains("differed")) << status.toStdString();
    // -s3 prints one value per tag in the order asked; -sep '|' joins list values. The save writes
    // the merged keywords into every copy and the new caption into both caption tags.
    ASSERT_TRUE(RunCommand("exiftool -s3 -sep '|' -XPKeywords -XMP-dc:Subject -IPTC:Keywords -XPComment "
                           "-XMP-dc:Description '" + dir.File("a.jpg") + "'",
                           output));
    EXPECT_EQ(output, "win; kw; lightroom1; lightroom2; iptc1\nwin|kw|lightroom1|lightroom2|iptc1\n"
                      "win|kw|lightroom1|lightroom2|iptc1\nHarbour\nHarbour\n");
}

// A save goes into the backup's journal; once the user pauses, the backup
// file takes it on a thread of its own and the journal goes.
TEST_F(EditingWindow, AfterAPauseTheBackupFileTakesTheSavesJournal) {
    // Eight copies of the camera photo, so the folder's backup file holds real EXIF for each.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg", "g.jpg", "h.jpg"})
        std::filesystem::copy_file(testing_support::TestDataPath("cameras/Canon_40D.jpg"), dir.File(name));
    CurrentSettings().m_bAdvanceOnSave = 0;
    CurrentSettings().m_bAutoName = 0;
    Open();
    const std::string backupFile = window->OpenFolder().Backups().FilePath();
    const std::string journal = window->OpenFolder().Backups().JournalPath();
    const std::string backupBefore = ReadFile(backupFile);

    Type(res::IDC_KEYWORDS, "Heron");
    Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Keywords(dir.File("a.jpg")), "Heron");
    EXPECT_TRUE(std::filesystem::exists(journal)) << "the save went into the journal";
    EXPECT_TRUE(ReadFile(backupFile) == backupBefore) << "and left the backup file as it was";

    // Polls every 100 ms for up to about 10 seconds while the journal is merged in the background.
    for (int waited = 0; std::filesystem::exists(journal) && waited < 100; ++waited) QTest::qWait(100);
    EXPECT_FALSE(std::filesystem::exists(journal)) << "merged while the user paused";
    backup::BackupStore reread;
    reread.Load(backupFile);
    metadata::ExifData backedUp;
    // The reread store is asked by the bare file name "a.jpg".
    EXPECT_TRUE(reread.GetExif("a.jpg", backedUp) && backedUp.GetKeywords() == "Heron");
}

// Changing folder with unsaved edits: the question comes while the photo is
// still listed, Yes saves it in its own folder, Cancel keeps everything.
TEST_F(EditingWindow, ChangingFolderAsksBeforeTheListIsReplaced) {
    TempDir other;
    for (const char* name : {"a1.jpg", "a2.jpg"}) MakePhoto(dir.File(name), 64, 48);
    for (const char* name : {"b1.jpg", "b2.jpg", "b3.jpg"}) MakePhoto(other.File(name), 64, 48);
    Open();
    // The folder dialog is answered by choosing the other folder; any other dialog is rejected.
    prompter.onDialog = [&](QDialog& dialog) {
        auto* choice = dynamic_cast<CFolderDialog*>(&dialog);
        if (!choice) return int(QDialog::Rejected);
        choice->SelectFolder(other.Path());
        choice->accept();
        return choice->result();
    };
    window->PhotoListBox()->setCurrentRow(1);
    Type(res::IDC_KEYWORDS, "Harbour");

    // Cancel on the save question leaves the list, row and typed keywords as they were.
    prompter.answers = {MsgResult::Cancel};
    window->OpenFolder().OnBrowseFolder();
    EXPECT_EQ(Captions(), std::vector<std::string>{"Save changes"});
    EXPECT_EQ(RowText(1), "a2.jpg");
    EXPECT_EQ(Row(), 1);
    EXPECT_EQ(Text(res::IDC_KEYWORDS), "Harbour") << "Cancel keeps the photo with its edits";

    // Yes saves a2.jpg in its first folder before the list is replaced by the three b photos; the
    // two messages are the two save questions.
    prompter.answers = {MsgResult::Yes};
    window->OpenFolder().OnBrowseFolder();
    EXPECT_EQ(Keywords(dir.File("a2.jpg")), "Harbour") << "saved in its own folder";
    ASSERT_EQ(window->PhotoListBox()->count(), 3);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(RowText(row), QString("b%1.jpg").arg(row + 1));
    EXPECT_EQ(Keywords(other.File("b1.jpg")), "") << "nothing was saved into the new folder";
    EXPECT_EQ(prompter.messages.size(), 2u);
}

// Fields the user never touched stay the photo's own bytes: loading them
// counts as no change, leaving asks nothing, and a save renames nothing.
TEST_F(EditingWindow, UntouchedFieldsStayAsThePhotoHoldsThem) {
    // A name that is no UTF-8 and a caption holding a lone CR, both set before the window ever
    // sees them.
    const std::string oddName = "caf\xE9.jpg";
    MakePhoto(dir.File(oddName), 64, 48, "Beach", "first\rsecond");
    MakePhoto(dir.File("z.jpg"), 64, 48);
    Open();
    window->PhotoListBox()->setCurrentRow(0);
    ASSERT_TRUE(window->IsPhotoLoaded());
    EXPECT_FALSE(window->State().IsModified());
    EXPECT_FALSE(Enabled(res::ID_SAVE_CHANGES));

    // Ctrl+S with nothing modified, then a step to z.jpg: no question, the name on disk stays the
    // same, and the lone CR is kept in the file.
    Key(Qt::Key_S, Qt::ControlModifier);
    window->StepBy(1);
    EXPECT_TRUE(prompter.messages.empty()) << "asked: " << Captions().front();
    EXPECT_TRUE(std::filesystem::exists(dir.File(oddName)));
    EXPECT_EQ(ExifOf(dir.File(oddName)).GetCaption(), "first\rsecond");
    EXPECT_EQ(Row(), 1);
}

// A turn that was saved stays the photo's turn when the user reverts other edits.
TEST_F(EditingWindow, RevertAfterASavedTurnKeepsTheTurn) {
    MakePhoto(dir.File("a.jpg"), 64, 48);
    MakePhoto(dir.File("b.jpg"), 64, 48);
    Open();
    PressInPreview(res::ID_ROTATE_RIGHT);
    // Set after Open; the rotation of 90 checked below depends on the save leaving the window on
    // a.jpg.
    CurrentSettings().m_bAdvanceOnSave = 0;
    Press(res::ID_SAVE_CHANGES);
    ASSERT_TRUE(prompter.messages.empty());
    std::string turned = ReadFile(dir.File("a.jpg"));

    Type(res::IDC_KEYWORDS, "Harbour");
    // Revert undoes only the typed keywords; the saved turn stays, so stepping on asks nothing and
    // a.jpg is not turned back.
    Press(res::ID_REVERT);
    EXPECT_FALSE(window->State().IsModified());
    EXPECT_EQ(window->State().rotation, 90);
    window->StepBy(1);
    EXPECT_TRUE(prompter.messages.empty()) << "asked: " << Captions().front();
    EXPECT_EQ(ReadFile(dir.File("a.jpg")), turned) << "the photo was turned back";
}
