// View EXIF Info from the main window: Ctrl+I, the menu and the preview's
// More... button open the camera data of the photo's backed-up block, and the
// command is off where there is nothing to show.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "app/current_settings.h"
#include "editor/photo_edit_dlg.h"
#include "metadata/jpeg_file.h"
#include "res/control_names.h"
#include "res/resource.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/main_window.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

using Rows = std::vector<std::pair<QString, QString>>;

// What the information window showed when it was run.
struct Shown {
    QString title;
    QStringList columns;
    // Pixel widths as the tree reports them through columnWidth, one entry per column.
    std::vector<int> widths;
    Rows rows;
};

// Copies the title, each column's header text and width, and the first two column texts of every
// top-level row. If the dialog has no IDC_EXIF_LIST tree, only the title is filled, so later size
// checks fail instead of dereferencing null.
Shown Read(QDialog& dialog) {
    Shown shown{dialog.windowTitle(), {}, {}, {}};
    auto* list = FindControl<QTreeWidget>(&dialog, res::IDC_EXIF_LIST);
    if (!list) return shown;
    for (int c = 0; c < list->columnCount(); ++c) {
        shown.columns << list->headerItem()->text(c);
        shown.widths.push_back(list->columnWidth(c));
    }
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        shown.rows.emplace_back(list->topLevelItem(r)->text(0), list->topLevelItem(r)->text(1));
    return shown;
}

struct ExifInfoWindow : ::testing::Test {
    ExifInfoWindow() {
        // Points XDG_DATA_HOME into the temporary folder, replacing any existing value (last
        // argument 1), before any settings or windows are touched.
        setenv("XDG_DATA_HOME", dir.File(".data").c_str(), 1);
        AppSettings& settings = CurrentSettings();
        settings = AppSettings{};
        // Rows in the photo list then follow file names, so a.jpg, b.jpg and c.jpg are rows 0, 1
        // and 2 in the second test.
        settings.m_nSortOrder = 1;  // by file name
        settings.m_bFastLoad = 0;
        settings.m_bAutoName = 0;
        // Every dialog the window runs is read into shown, in the order shown, and accepted so the
        // modal call returns at once.
        prompter.onDialog = [this](QDialog& dialog) {
            shown.push_back(Read(dialog));
            return int(QDialog::Accepted);
        };
    }
    // Restores default settings so the next test does not inherit the sort order or load flags.
    ~ExifInfoWindow() override { CurrentSettings() = AppSettings{}; }

    void Open() {
        window = OpenActiveMainWindow();
        // ASSERT_TRUE in a void helper leaves only this helper, so the scan is skipped but the
        // calling test goes on.
        ASSERT_TRUE(window);
        window->OpenFolder().ScanFolderWithProgress(dir.Path());
    }
    void CtrlI() {
        // The key goes to whatever widget has focus, as a typed shortcut would; the window is used
        // only when nothing is focused.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key_I, Qt::ControlModifier);
    }
    // The menu action and the preview's button share the ID_VIEW_EXIF_INFO id; each call searches
    // again, so a rebuilt control is still found.
    QAction* Command() { return FindControl<QAction>(window.get(), res::ID_VIEW_EXIF_INFO); }
    QPushButton* More() { return FindControl<QPushButton>(window->Preview(), res::ID_VIEW_EXIF_INFO); }

    TempDir dir;
    ScriptedPrompter prompter;
    std::vector<Shown> shown;
    std::unique_ptr<CPhotoEditDlg> window;
};

TEST_F(ExifInfoWindow, CtrlIAndMoreShowTheCameraDataInTwoColumns) {
    CopyTestData("cameras/Canon_40D.jpg", dir.File("canon.jpg"));
    Open();
    ASSERT_TRUE(window->IsPhotoLoaded());
    ASSERT_TRUE(Command());
    EXPECT_EQ(Command()->text(), "View EXIF &Info");
    EXPECT_EQ(Command()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    QStringList menus;
    for (QObject* o : Command()->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) menus << m->title();
    EXPECT_EQ(menus, QStringList{"&View"});

    CtrlI();
    More()->click();
    EXPECT_EQ(prompter.dialogs, (std::vector<std::string>{"id142", "id142"}));
    ASSERT_EQ(shown.size(), 2u);
    for (const Shown& s : shown) {
        EXPECT_EQ(s.title, "Photo EXIF Information");
        EXPECT_EQ(s.columns, (QStringList{"Description", "Value"}));
        EXPECT_EQ(s.widths, (std::vector<int>{120, 157}));
        // This sample yields 17 rows: the maker first, exposure time fourth, and byte order last.
        ASSERT_EQ(s.rows.size(), 17u);
        EXPECT_EQ(s.rows.front(), (std::pair<QString, QString>{"Camera maker", "Canon"}));
        EXPECT_EQ(s.rows[3], (std::pair<QString, QString>{"Exposure time", "0.00625  (1/160) seconds"}));
        EXPECT_EQ(s.rows.back(), (std::pair<QString, QString>{"Byte Order", "Intel (little-endian)"}));
    }
}

TEST_F(ExifInfoWindow, OffWithoutCameraDataInTheBackup) {
    CopyTestData("cameras/Canon_40D.jpg", dir.File("a.jpg"));
    // b.jpg is a plain generated JPEG that is then given only keywords, caption and grade, so it
    // has EXIF data but no camera fields.
    WriteFile(dir.File("b.jpg"), MakeFlatJpeg(64, 48, JpegKind::Colour, 40, 90, 140));
    metadata::ExifData ownOnly;
    ownOnly.SetKeywords("Beach");
    ownOnly.SetCaption("Sunset");
    ownOnly.SetGrade("A");
    ASSERT_TRUE(metadata::WritePhotoExif(dir.File("b.jpg"), ownOnly));
    // c.jpg is the same generated JPEG left without any EXIF block.
    WriteFile(dir.File("c.jpg"), MakeFlatJpeg(64, 48, JpegKind::Colour, 40, 90, 140));
    Open();
    struct Case {
        int row;
        const char* what;
        bool on;
    } cases[] = {
        {0, "camera data", true},
        {1, "only our own fields", false},
        {2, "no EXIF block at all", false},
    };
    for (const auto& c : cases) {
        window->PhotoListBox()->setCurrentRow(c.row);
        ASSERT_TRUE(window->IsPhotoLoaded()) << c.what;
        EXPECT_EQ(Command()->isEnabled(), c.on) << c.what;
        EXPECT_EQ(More()->isEnabled(), c.on) << c.what;
        // Cleared per case so the count below covers only this case's two attempts.
        prompter.dialogs.clear();
        CtrlI();
        More()->click();
        EXPECT_EQ(prompter.dialogs.size(), c.on ? 2u : 0u) << c.what;
    }
}

}  // namespace
