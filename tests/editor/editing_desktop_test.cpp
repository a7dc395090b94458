// The editing flow on an X server with a window manager, typed with real X
// key events as a user's keyboard sends them; closing comes from the window
// manager's own Alt+F4.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QMessageBox>
#include <QTimer>
#include <QTreeWidget>
#include <QAction>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <optional>

#include "app/current_settings.h"
#include "backup/backup_file_name.h"
#include "editor/photo_edit_dlg.h"
#include "metadata/jpeg_file.h"
#include "platform/file_status.h"
#include "res/control_names.h"
#include "res/resource.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/main_window.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

using namespace testing_support;

namespace {

// Keys through the X server, to whichever window the window manager has focused.
void Xdotool(const std::string& arguments) { ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments; }

metadata::ExifData ExifOf(const std::string& path) {
    metadata::ExifData exif;
    EXPECT_TRUE(metadata::ReadPhotoExif(path, exif));
    return exif;
}

// A fresh folder, settings and trash for each test; the welcome box off, as
// the user who asked for it so.
struct EditingOnTheDesktop : ::testing::Test {
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        setenv("XDG_DATA_HOME", dir.File(".data").c_str(), 1);
        CurrentSettings() = AppSettings{};
        CurrentSettings().m_bShowWelcome = 0;
    }
    void TearDown() override { CurrentSettings() = AppSettings{}; }
    TempDir dir;
};

}  // namespace

TEST_F(EditingOnTheDesktop, TypeEnterCaptionCtrlSThenCloseAsks) {
    for (const char* name : {"a.jpg", "b.jpg"})
        WriteFile(dir.File(name), MakeFlatJpeg(64, 48, JpegKind::Colour, 40, 90, 140));
    AppSettings& settings = CurrentSettings();
    settings.m_nSortOrder = 1;
    settings.m_bFastLoad = 0;
    settings.m_bAutoName = 0;
    ScriptedPrompter prompter;

    CPhotoEditDlg window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    WaitFor([&] { return window.Preview()->isVisible(); });
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.OpenFolder().ScanFolderWithProgress(dir.Path());
    auto* keywords = FindControl<QLineEdit>(&window, res::IDC_KEYWORDS);
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == keywords; })) << "the focus starts in Keywords";

    Xdotool("type --delay 20 Beach");
    Xdotool("key Return");
    Xdotool("type --delay 20 Sunset");
    Xdotool("key ctrl+s");
    ASSERT_TRUE(WaitFor([&] { return window.PhotoListBox()->currentRow() == 1; })) << "the save moves on";
    metadata::ExifData saved = ExifOf(dir.File("a.jpg"));
    EXPECT_EQ(saved.GetKeywords(), "Beach");
    EXPECT_EQ(saved.GetCaption(), "Sunset");
    EXPECT_EQ(keywords->text(), "Beach") << "copied forward to the next photo";

    Xdotool("type --delay 20 Harbour");
    ASSERT_TRUE(WaitFor([&] { return keywords->text() == "Harbour"; }));
    prompter.answers = {platform::MsgResult::Cancel};
    Xdotool("key alt+F4");
    ASSERT_TRUE(WaitFor([&] { return !prompter.messages.empty(); })) << "the window manager's close asks first";
    EXPECT_EQ(prompter.messages.back().caption, "Save changes");
    EXPECT_TRUE(window.isVisible()) << "Cancel keeps it open";
    prompter.answers = {platform::MsgResult::No};
    Xdotool("key alt+F4");
    EXPECT_TRUE(WaitFor([&] { return !window.isVisible(); }));
    EXPECT_FALSE(ExifOf(dir.File("b.jpg")).GetKeywords()) << "No writes nothing";
}

// Another program stripped a photo; with "Always" the folder's next opening
// writes its data back and says so in a window of its own.
TEST_F(EditingOnTheDesktop, StrippedPhotoIsRepairedAndReported) {
    std::string photo = CopyTestData("cameras/Canon_40D.jpg", dir.File("p.jpg"));
    metadata::ExifData exif = ExifOf(photo);
    exif.SetKeywords("harbour");
    ASSERT_TRUE(metadata::WritePhotoExif(photo, exif));
    AppSettings& settings = CurrentSettings();
    settings.m_strRestoreExif = "Always";
    {
        CPhotoEditDlg first;
        first.OpenFolder().ScanFolderWithProgress(dir.Path());
    }
    std::string stripped;
    ASSERT_TRUE(RunCommand("jpegtran -copy none '" + photo + "'", stripped));
    WriteFile(photo, stripped);
    platform::FileStatus status;
    ASSERT_TRUE(platform::GetFileStatus(photo, status));
    status.modified -= 30;  // another second than the one backed up
    platform::SetFileTimes(photo, status);

    // Opened at start-up as the last folder.
    settings.m_strLastFolder = dir.Path();
    CPhotoEditDlg window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QString title;
    bool active = false;
    // The report runs its own event loop: it is looked for from a timer.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !title.isEmpty()) return;
        if (!WaitFor([&] { return dialog->isActiveWindow(); }, 2000)) return;
        title = dialog->windowTitle();
        active = dialog->isActiveWindow();
        Xdotool("key Return");
    });
    look.start(100);
    ASSERT_TRUE(WaitFor([&] { return !title.isEmpty() && window.OpenFolder().Photos().GetCount() == 1 && window.isEnabled(); },
                        10000))
        << "the report was never closed";
    EXPECT_EQ(title, "Data Repaired in Photo Files");
    EXPECT_TRUE(active) << "the window manager gave the report the focus";
    EXPECT_EQ(ExifOf(photo).GetKeywords(), "harbour");
    EXPECT_EQ(FindControl<QLineEdit>(&window, res::IDC_KEYWORDS)->text(), "harbour");
}

// The last folder is opened at start-up; on the next start its backup file
// is read ahead while the window opens, and the folder comes back as it was:
// listed in date order, the first photo shown, the window movable and restored
// from its icon by the window manager, its docked preview following it, and
// the next start opening where the last one was left.
TEST_F(EditingOnTheDesktop, TheLastFolderComesBackListedAndShownAfterARestart) {
    std::string folder = dir.File("photos") + "/";
    std::filesystem::create_directory(folder);
    struct Photo {
        const char* name;
        std::time_t taken;
    } photos[] = {{"a.jpg", 1'050'000'000}, {"b.jpg", 990'000'000}, {"c.jpg", 1'020'000'000}};
    for (const Photo& photo : photos) {
        WriteFile(folder + photo.name, MakeFlatJpeg(64, 48, JpegKind::Colour, 40, 90, 140));
        metadata::ExifData exif;
        exif.SetDateTaken(photo.taken);
        ASSERT_TRUE(metadata::WritePhotoExif(folder + photo.name, exif));
    }
    CurrentSettings().m_strLastFolder = folder;
    ScriptedPrompter prompter;
    const QStringList byDate = {"b.jpg", "c.jpg", "a.jpg"};
    struct Start {
        const char* what;
        QPoint moveTo;
    } starts[] = {{"first start", {40, 60}}, {"restart with the backup file", {120, 90}}};
    std::optional<QPoint> leftAt;
    for (const auto& [start, moveTo] : starts) {
        CPhotoEditDlg window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << start;
        ASSERT_TRUE(WaitFor([&] { return !window.Display().Image().IsEmpty(); }, 10000)) << start;
        EXPECT_EQ(ListedNames(window), byDate) << start;
        EXPECT_EQ(window.PhotoListBox()->currentRow(), 0) << start;
        EXPECT_TRUE(window.Preview()->isVisible()) << start;
        EXPECT_TRUE(std::filesystem::exists(folder + backup::BackupFileName(folder))) << start;
        if (leftAt) {
            EXPECT_TRUE(WaitFor([&] { return window.geometry().topLeft() == *leftAt; })) << start << ": where it was left";
        }

        QPoint windowFrom = window.frameGeometry().topLeft(), previewFrom = window.Preview()->frameGeometry().topLeft();
        Xdotool("windowmove " + std::to_string(window.winId()) + " " + std::to_string(moveTo.x()) + " " +
                std::to_string(moveTo.y()));
        // xdotool places the window's inside; the window manager's frame goes round it.
        EXPECT_TRUE(WaitFor([&] { return window.geometry().topLeft() == moveTo; })) << start;
        QPoint moved = window.frameGeometry().topLeft() - windowFrom;
        EXPECT_TRUE(WaitFor([&] { return window.Preview()->frameGeometry().topLeft() == previewFrom + moved; }))
            << start << ": the docked preview follows";
        window.showMinimized();
        ASSERT_TRUE(WaitFor([&] { return window.isMinimized(); })) << start;
        window.showNormal();
        window.activateWindow();
        ASSERT_TRUE(WaitFor([&] { return !window.isMinimized() && window.isActiveWindow(); })) << start;
        EXPECT_EQ(ListedNames(window), byDate) << start << ", restored";
        EXPECT_FALSE(window.Display().Image().IsEmpty()) << start << ", restored";
        leftAt = window.geometry().topLeft();
        window.close();
    }
    EXPECT_TRUE(prompter.messages.empty()) << "nothing to ask about";
}

// File > Search, typed as a user types: part of a file name finds a photo
// in a sub-folder, and the result is listed.
TEST_F(EditingOnTheDesktop, SearchByPartOfAFileNameFindsAPhotoInASubFolder) {
    std::filesystem::create_directory(dir.File("trip"));
    WriteFile(dir.File("top.jpg"), MakeFlatJpeg(64, 48, JpegKind::Colour, 40, 90, 140));
    WriteFile(dir.File("trip/IMG_beach_01.jpg"), MakeFlatJpeg(64, 48, JpegKind::Colour, 140, 90, 40));
    AppSettings& settings = CurrentSettings();
    settings.m_strLastFolder = dir.Path();

    CPhotoEditDlg window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The start-up scan of the last folder comes first, as for a user.
    ASSERT_TRUE(WaitFor([&] { return window.OpenFolder().Photos().GetCount() == 1 && window.isEnabled(); }));
    QStringList titles;
    QString message;
    // Each step waits for its window to have the window manager's focus, then types.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isActiveWindow() || titles.contains(modal->windowTitle())) return;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || focus->window() != modal) return;  // the keys would go elsewhere
        titles << modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) message = box->text();
        else Xdotool("type --delay 20 beach");
        Xdotool("key Return");
    });
    look.start(100);
    bool done = false;
    QTimer::singleShot(0, &window, [&] {
        FindControl<QAction>(&window, res::ID_SEARCH)->trigger();
        done = true;
    });
    ASSERT_TRUE(WaitFor([&] { return done; }, 10000)) << titles.join(", ").toStdString();
    EXPECT_EQ(titles, (QStringList{"Search for Photos", "Found Photos"}));
    EXPECT_EQ(message, "Search found 1 matching photo(s).");
    ASSERT_EQ(window.OpenFolder().Photos().GetCount(), 1);
    EXPECT_EQ(window.OpenFolder().Photos().GetPath(0), dir.File("trip/IMG_beach_01.jpg"));
}

// Ctrl+I on a camera photo: the window manager shows the camera data in a
// window of its own, and Esc closes it.
TEST_F(EditingOnTheDesktop, CtrlIShowsTheCameraData) {
    CopyTestData("cameras/Canon_40D.jpg", dir.File("canon.jpg"));
    AppSettings& settings = CurrentSettings();
    settings.m_strLastFolder = dir.Path();

    CPhotoEditDlg window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(WaitFor([&] { return window.OpenFolder().Photos().GetCount() == 1 && window.isEnabled() && window.isActiveWindow(); }));
    QString title;
    QStringList firstRow;
    int rows = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isActiveWindow() || !title.isEmpty()) return;
        title = modal->windowTitle();
        if (auto* list = FindControl<QTreeWidget>(modal, res::IDC_EXIF_LIST)) {
            rows = list->topLevelItemCount();
            if (rows > 0) firstRow << list->topLevelItem(0)->text(0) << list->topLevelItem(0)->text(1);
        }
        Xdotool("key Escape");
    });
    look.start(100);
    Xdotool("key ctrl+i");
    ASSERT_TRUE(WaitFor([&] { return !title.isEmpty() && !QApplication::activeModalWidget(); }, 10000));
    EXPECT_EQ(title, "Photo EXIF Information");
    EXPECT_GT(rows, 5);
    EXPECT_EQ(firstRow, (QStringList{"Camera maker", "Canon"}));
}
