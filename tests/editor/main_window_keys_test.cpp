// The main window's menu, keys and tool tips, as a user meets them with a
// folder of photos open.
#include <gtest/gtest.h>

#include <QAction>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "app/current_settings.h"
#include "editor/photo_edit_dlg.h"
#include "editor/tool_tip_control.h"
#include "metadata/jpeg_file.h"
#include "preview/preview_dlg.h"
#include "res/control_names.h"
#include "res/resource.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/main_window.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

using namespace testing_support;

namespace {

// Global settings are reset to their defaults when each test starts and again when it ends, so no
// test sees another's settings. Sort order 1 lists photos by file name.
struct MainWindowKeys : ::testing::Test {
    MainWindowKeys() {
        AppSettings& settings = CurrentSettings();
        settings = AppSettings{};
        settings.m_nSortOrder = 1;
        settings.m_bFastLoad = 0;
        settings.m_bAutoName = 0;
        settings.m_strEditor = "/bin/true";  // Ctrl+E starts nothing a test would see
    }
    // Resets once more after the test, so settings changed inside it do not reach tests in other
    // files.
    ~MainWindowKeys() override { CurrentSettings() = AppSettings{}; }

    // Writes photos flat JPEGs named a.jpg, b.jpg and so on (i = 0 gives 'a'), then opens the
    // window and scans the folder. Open(0) writes nothing and scans whatever a test already put
    // there.
    void Open(int photos = 2) {
        for (int i = 0; i < photos; ++i)
            WriteFile(dir.File(std::string(1, char('a' + i)) + ".jpg"), MakeFlatJpeg(320, 240, JpegKind::Colour, 90, 60, 30));
        window = OpenActiveMainWindow();
        ASSERT_TRUE(window);
        window->OpenFolder().ScanFolderWithProgress(dir.Path());
    }
    QWidget* Control(int id) { return FindControl<QWidget>(window.get(), id); }
    QLineEdit* Line(int id) { return FindControl<QLineEdit>(window.get(), id); }
    QPlainTextEdit* Caption() { return FindControl<QPlainTextEdit>(window.get(), res::IDC_CAPTION); }
    QAction* Command(int id) { return FindControl<QAction>(window.get(), id); }

    // dir is declared before window, so the window is destroyed before the temporary folder.
    TempDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<CPhotoEditDlg> window;
};

// Presses each key in the keywords field and expects its action to fire exactly once. With the
// listed exceptions, the key must not also be typed into the field.
TEST_F(MainWindowKeys, EveryAcceleratorReachesItsCommandFromAField) {
    // Camera photos, whose EXIF data the backup holds, so that View EXIF Info is open to them.
    for (const char* name : {"a.jpg", "b.jpg"})
        std::filesystem::copy_file(std::string(VANTELO_TEST_DATA) + "/cameras/Canon_40D.jpg", dir.File(name));
    // Writes no flat JPEGs, so the scan lists only the two camera photos.
    Open(0);
    ASSERT_EQ(window->PhotoListBox()->count(), 2);
    // In an order in which each command is open: the turns and the notice give Revert
    // something to undo, Needs Work gives Save something to save.
    const struct { Qt::Key key; Qt::KeyboardModifiers mods; int command; } keys[] = {
        {Qt::Key_B, Qt::ControlModifier, res::ID_BROWSE_FOLDER},
        {Qt::Key_E, Qt::ControlModifier, res::ID_EDIT_EXTERNALLY},
        {Qt::Key_I, Qt::ControlModifier, res::ID_VIEW_EXIF_INFO},
        {Qt::Key_D, Qt::ControlModifier, res::ID_DELETE_PHOTO},
        {Qt::Key_F, Qt::ControlModifier, res::ID_TOGGLE_FILE_NAME},
        {Qt::Key_L, Qt::ControlModifier, res::ID_ROTATE_LEFT},
        {Qt::Key_R, Qt::ControlModifier, res::ID_ROTATE_RIGHT},
        {Qt::Key_C, Qt::AltModifier, res::ID_INSERT_RIGHTS_NOTICE},
        {Qt::Key_Escape, Qt::NoModifier, res::ID_REVERT},
        {Qt::Key_Equal, Qt::AltModifier, res::ID_ZOOM_IN},
        {Qt::Key_Clear, Qt::AltModifier, res::ID_ZOOM_IN},
        {Qt::Key_BracketLeft, Qt::ControlModifier, res::ID_ZOOM_IN},
        {Qt::Key_Minus, Qt::AltModifier, res::ID_ZOOM_OUT},
        {Qt::Key_Clear, Qt::ControlModifier, res::ID_ZOOM_OUT},
        {Qt::Key_BracketRight, Qt::ControlModifier, res::ID_ZOOM_OUT},
        {Qt::Key_Left, Qt::AltModifier, res::ID_PAN_LEFT},
        {Qt::Key_Right, Qt::AltModifier, res::ID_PAN_RIGHT},
        {Qt::Key_Up, Qt::AltModifier, res::ID_PAN_UP},
        {Qt::Key_Down, Qt::AltModifier, res::ID_PAN_DOWN},
        {Qt::Key_F1, Qt::NoModifier, res::ID_HELP_CONTENTS},
        {Qt::Key_Period, Qt::ControlModifier, res::ID_NEXT_PHOTO},
        {Qt::Key_Comma, Qt::ControlModifier, res::ID_PREVIOUS_PHOTO},
        {Qt::Key_J, Qt::ControlModifier, res::ID_NEXT_PHOTO},
        {Qt::Key_U, Qt::ControlModifier, res::ID_PREVIOUS_PHOTO},
        {Qt::Key_PageDown, Qt::NoModifier, res::ID_NEXT_PHOTO},
        {Qt::Key_PageUp, Qt::NoModifier, res::ID_PREVIOUS_PHOTO},
        {Qt::Key_N, Qt::ControlModifier, res::ID_TOGGLE_NUMBERING},
        {Qt::Key_W, Qt::ControlModifier, res::ID_TOGGLE_NEEDS_WORK},
        {Qt::Key_S, Qt::ControlModifier, res::ID_SAVE_CHANGES},
    };
    for (const auto& k : keys) {
        // Reset on every key, so the Delete Photo prompt is declined and both photos stay for the
        // keys after it.
        prompter.answers = {platform::MsgResult::No};  // Delete asks first
        QAction* command = Command(k.command);
        ASSERT_TRUE(command) << k.command;
        QSignalSpy triggered(command, &QAction::triggered);
        QLineEdit* keywords = Line(res::IDC_KEYWORDS);
        keywords->setFocus();
        QString before = keywords->text();
        QTest::keyClick(keywords, k.key, k.mods);
        // On failure this prints the key, for example "Ctrl+B", rather than a raw command id.
        EXPECT_EQ(triggered.count(), 1) << QKeySequence(k.key | k.mods).toString().toStdString();
        // Revert and the rights notice are meant to change the field's text, so only they skip
        // this check.
        if (k.command != res::ID_REVERT && k.command != res::ID_INSERT_RIGHTS_NOTICE) {
            EXPECT_EQ(keywords->text(), before) << "the field took the key too";
        }
    }
}

TEST_F(MainWindowKeys, KeypadPlusAndMinusWithAltZoomThePreview) {
    Open(1);
    // The scale before any zoom, as the preview first fits the photo.
    float fitted = window->Preview()->View().Scale();
    // Alt with the keypad plus zooms in, and Alt with the keypad minus zooms out. Each is compared
    // with the scale before it.
    QTest::keyClick(Line(res::IDC_KEYWORDS), Qt::Key_Plus, Qt::AltModifier | Qt::KeypadModifier);
    float zoomed = window->Preview()->View().Scale();
    EXPECT_GT(zoomed, fitted);
    QTest::keyClick(Line(res::IDC_KEYWORDS), Qt::Key_Minus, Qt::AltModifier | Qt::KeypadModifier);
    EXPECT_LT(window->Preview()->View().Scale(), zoomed);
    // The field stays empty, so neither key was typed as text.
    EXPECT_EQ(Line(res::IDC_KEYWORDS)->text(), "");
}

TEST_F(MainWindowKeys, EnterShiftEnterAndTab) {
    Open();
    Caption()->setFocus();
    QTest::keyClicks(Caption(), "Low tide");
    // Shift+Enter adds a line break in the caption instead of acting as a command.
    QTest::keyClick(Caption(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(Caption(), "at dusk");
    EXPECT_EQ(Caption()->toPlainText(), "Low tide\nat dusk") << "Shift+Enter types a line break";

    QTest::keyClick(Caption(), Qt::Key_Tab);
    EXPECT_EQ(Caption()->toPlainText(), "Low tide\nat dusk") << "Tab types nothing into the caption";
    QLineEdit* name = Line(res::IDC_FILE_NAME);
    EXPECT_TRUE(name->hasFocus()) << "Tab moves on to the next enabled field";
    // The name is a.jpg and only "a" is expected to be selected. The wait allows up to 1000 ms for
    // the selection to appear after the focus moves.
    EXPECT_TRUE(WaitFor([&] { return name->selectedText() == "a"; }, 1000))
        << "the editable part is selected: " << name->selectedText().toStdString();

    QTest::keyClick(name, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(Caption()->hasFocus()) << "Shift+Tab goes back";

    Line(res::IDC_KEYWORDS)->setFocus();
    QTest::keyClicks(Line(res::IDC_KEYWORDS), "Sea");
    // Pressed in the keywords field, Ctrl+Enter saves the caption typed earlier as well.
    QTest::keyClick(Line(res::IDC_KEYWORDS), Qt::Key_Return, Qt::ControlModifier);
    metadata::ExifData exif;
    ASSERT_TRUE(metadata::ReadPhotoExif(dir.File("a.jpg"), exif));
    EXPECT_EQ(exif.GetKeywords().value_or(""), "Sea") << "Ctrl+Enter saves from any field";
    // The "\n" typed into the caption is stored in the file as "\r\n".
    EXPECT_EQ(exif.GetCaption().value_or(""), "Low tide\r\nat dusk");
}

// Checks every visible direct child of the window against the menu bar's position.
TEST_F(MainWindowKeys, NoControlLiesUnderTheMenuBar) {
    Open(0);
    auto* bar = window->findChild<QMenuBar*>(ResourceName(res::IDR_MAIN_MENU));
    ASSERT_GT(bar->height(), 0);
    for (QWidget* control : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control == bar || !control->isVisible()) continue;
        // QRect::bottom() is top + height - 1, so this still lets a control start on the bar's
        // last pixel row.
        EXPECT_GE(control->y(), bar->geometry().bottom())
            << control->metaObject()->className() << " " << control->objectName().toStdString();
    }
}

// Collects each top menu title followed by its items, indented by two spaces, and compares the
// whole list at once.
TEST_F(MainWindowKeys, MenuShowsEveryCommandWithSortOrderAsCheckMarks) {
    Open(0);
    QStringList items;
    for (QAction* top : window->findChild<QMenuBar*>(ResourceName(res::IDR_MAIN_MENU))->actions()) {
        items << top->text();
        for (QAction* item : top->menu()->actions())
            if (!item->isSeparator()) items << "  " + item->text();
    }
    // Each menu in its order, separators left out.
    const QStringList expected = {
        "&File", "  Browse for &Folder...", "  Sea&rch...", "  &Backup/Restore EXIF...", "  &Copy photos in list...",
        "  &Move photos in list...", "  D&elete photos in list...", "  &Save Changes", "  &Options...", "  E&xit",
        "&Edit", "  &Previous Photo", "  &Next Photo", "  Re&vert", "  &Delete Photo", "  Rotate &Left",
        "  Rotate &Right", "  Needs &Work", "  &Numbering On/Off", "  Toggle &File Name", "  &Edit Externally",
        "&View", "  View EXIF &Info", "  Preview Zoom In\tCtrl+[", "  Preview Zoom Out\tCtrl+]",
        "  Sort Photos by Taken &Date", "  Sort Photos by &File Name",
        "&Help", "  &Help", "  &About...",
    };
    EXPECT_EQ(items, expected) << items.join('\n').toStdString();

    QAction* byDate = Command(res::ID_SORT_BY_DATE);
    QAction* byName = Command(res::ID_SORT_BY_FILE_NAME);
    // With no action group, each sort item is its own checkable action, and the window keeps the
    // two in step.
    EXPECT_EQ(byDate->actionGroup(), nullptr) << "check marks, not radio bullets";
    EXPECT_TRUE(byName->isChecked());
    byName->trigger();  // the order in force: its mark stays
    EXPECT_TRUE(byName->isChecked());
    byDate->trigger();
    EXPECT_TRUE(byDate->isChecked());
    EXPECT_FALSE(byName->isChecked());
    // Order 0 is by taken date, the opposite of the fixture's 1.
    EXPECT_EQ(CurrentSettings().m_nSortOrder, 0);
}

struct ToolTips : MainWindowKeys {
    // The text of the tip that shows after resting on a control, or "" for none.
    QString TipOver(int id) {
        QWidget* tool = Control(id);
        QPoint centre = tool->rect().center();
        QEnterEvent enter(centre, tool->mapTo(tool->window(), centre), tool->mapToGlobal(centre));
        QApplication::sendEvent(tool, &enter);
        QTest::qWait(CToolTipControl::kInitialDelayMs + 100);
        QLabel* tip = window->ToolTips()->ShownTip();
        QString text = tip ? tip->text() : QString();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(tool, &leave);
        return text;
    }
};

// Mode 1 gives short texts and none for the listed fields, mode 2 gives long texts with their
// shortcuts, and modes 0 and 3 give none. Each case sets the mode and then replaces the window
// with a new one; no folder is opened.
TEST_F(ToolTips, EachModeShowsItsTexts) {
    const struct { int mode; int id; const char* text; } cases[] = {
        {1, res::ID_BROWSE_FOLDER, "Browse for new folder (Ctrl+B)"},
        {1, res::IDC_KEYWORDS, ""},
        {1, res::IDC_FOLDER, ""},
        {1, res::ID_REVERT, "Discard changes"},
        {2, res::ID_BROWSE_FOLDER, "Browse for a new folder of photos to work on.\n\nKeyboard Shortcut: Ctrl+B"},
        {2, res::ID_NEXT_PHOTO, "Select the next file (if any) for editing.\n\nKeyboard Shortcut: Ctrl+> or PgDn"},
        {0, res::ID_BROWSE_FOLDER, ""},
        {3, res::ID_BROWSE_FOLDER, ""},
    };
    for (const auto& c : cases) {
        CurrentSettings().m_nToolTips = c.mode;
        window.reset();
        window = OpenActiveMainWindow();
        ASSERT_TRUE(window);
        EXPECT_EQ(TipOver(c.id), c.text) << "mode " << c.mode << ", control " << c.id;
    }
}

// The caption field's long tip is used to check both the delay and the wrapping.
TEST_F(ToolTips, VerboseTipWrapsAtItsWidthAndLeavesWhenAnotherProgramIsActive) {
    CurrentSettings().m_nToolTips = 2;
    Open(1);
    QWidget* tool = Control(res::IDC_CAPTION);
    QPoint centre = tool->rect().center();
    QEnterEvent enter(centre, tool->mapTo(window.get(), centre), tool->mapToGlobal(centre));
    QApplication::sendEvent(tool, &enter);
    // At half the delay no tip may show. A further full delay, one and a half delays in all, must
    // bring it up.
    QTest::qWait(CToolTipControl::kInitialDelayMs / 2);
    EXPECT_EQ(window->ToolTips()->ShownTip(), nullptr) << "not before its delay";
    QTest::qWait(CToolTipControl::kInitialDelayMs);
    QLabel* tip = window->ToolTips()->ShownTip();
    ASSERT_TRUE(tip);
    // The width may be at most the wrap width plus the margin and the frame on each side.
    EXPECT_LE(tip->width(), CToolTipControl::kWrapWidth + 2 * (CToolTipControl::kMargin + tip->frameWidth()));
    EXPECT_GT(tip->height(), 2 * tip->fontMetrics().height()) << "a long text wraps onto several lines";

    // Making this widget active takes the activation away from the main window.
    QWidget other;  // stands for another program's window
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(WaitFor([&] { return !window->isActiveWindow(); }));
    // The open tip closes when the window loses activation, and no new tip shows until the window
    // is active again.
    EXPECT_EQ(window->ToolTips()->ShownTip(), nullptr);
    EXPECT_EQ(TipOver(res::ID_BROWSE_FOLDER), "");
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(WaitFor([&] { return window->isActiveWindow(); }));
    EXPECT_NE(TipOver(res::ID_BROWSE_FOLDER), "");
}

// The preview counts as part of the program, so its being active is enough for tips. The main
// window is active at neither step.
TEST_F(ToolTips, ShowWhileThePreviewIsActiveAsPartOfTheProgram) {
    CurrentSettings().m_nToolTips = 1;
    Open(1);
    CPreviewDlg* preview = window->Preview();
    QWidget other;  // stands for another program's window
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(WaitFor([&] { return !window->isActiveWindow(); }));
    // Straight from the other program to the preview and back: the main window is active at neither step.
    QApplication::setActiveWindow(preview);
    ASSERT_TRUE(WaitFor([&] { return preview->isActiveWindow(); }));
    EXPECT_EQ(TipOver(res::ID_BROWSE_FOLDER), "Browse for new folder (Ctrl+B)");
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(WaitFor([&] { return !preview->isActiveWindow(); }));
    // Once the other window is active again, tips stop.
    EXPECT_EQ(TipOver(res::ID_BROWSE_FOLDER), "");
}

}  // namespace
