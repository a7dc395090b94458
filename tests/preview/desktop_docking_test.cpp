// The main window and the preview on an X server with a window manager
// (Xvfb and openbox), driven as a user drives them: title bars dragged with
// the pointer, the window manager's minimise, clicks that bring a window
// forward, keys typed on the keyboard. What is checked is what the window
// manager shows: frames, stacking order, mapped windows, the hints it reads.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "app/current_settings.h"
#include "editor/photo_edit_dlg.h"
#include "folder/progress_dlg.h"
#include "preview/preview_frame.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"

using namespace testing_support;

namespace {

// Processes events while waiting, rather than sleeping, so the program sees the window manager's
// configure and map events during the pause.
void Pause(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

std::string Output(const std::string& command) {
    std::string output;
    // A failing command counts as a test failure, yet whatever output it gave is still returned.
    EXPECT_TRUE(RunCommand(command, output)) << command;
    return output;
}

// The pointer and keyboard of the X server, as a user's.
void Xdotool(const std::string& arguments) { Output("xdotool " + arguments); }

// The window id in decimal, as xdotool and xprop -id accept it.
std::string Id(const QWidget* window) { return std::to_string(window->winId()); }

// The client windows bottom to top, as the window manager stacks them.
std::vector<WId> Stacking() {
    std::string line = Output("xprop -root -notype _NET_CLIENT_LIST_STACKING");
    std::vector<WId> ids;
    std::istringstream in(line.substr(line.find('#') + 1));
    std::string item;
    while (std::getline(in, item, ',')) ids.push_back(std::stoul(item, nullptr, 16));
    return ids;
}

// Where the X server shows the window's own area now; a window manager's
// move in progress tells the program only once it ends.
QPoint OnScreen(const QWidget* window) {
    std::string info = Output("xwininfo -id " + Id(window));
    int x = 0, y = 0;
    // Each coordinate is found by its label in the xwininfo text and stays 0 if the scan fails.
    std::sscanf(info.c_str() + info.find("Absolute upper-left X:"), "Absolute upper-left X: %d", &x);
    std::sscanf(info.c_str() + info.find("Absolute upper-left Y:"), "Absolute upper-left Y: %d", &y);
    return {x, y};
}

bool Mapped(const QWidget* window) {
    return Output("xwininfo -id " + Id(window)).find("Map State: IsViewable") != std::string::npos;
}

// Drags the window by its title bar, in steps as a hand would.
void DragTitleBar(const QWidget* window, QPoint by) {
    QRect frame = window->frameGeometry();
    // Grabs halfway down the title bar, since the gap between the frame top and the client top is
    // the decoration: a frame top of 100 and a client top of 124 give y 112.
    QPoint at(frame.center().x(), frame.top() + (window->geometry().top() - frame.top()) / 2);
    Xdotool("mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " mousedown 1");
    // Ten moves of a tenth each, with --sync waiting for the pointer to arrive, so the window
    // manager sees a drag rather than a jump.
    for (int step = 1; step <= 10; ++step) {
        QPoint to = at + by * step / 10;
        Xdotool("mousemove --sync " + std::to_string(to.x()) + " " + std::to_string(to.y()));
        Pause(20);
    }
    Xdotool("mouseup 1");
    Pause(300);
}

// Converts to exclusive right and bottom edges: QRect(10, 20, 100, 50) becomes {10, 20, 110, 70},
// one more than QRect::right() and bottom() give.
SettingsRect ToSettings(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

struct DesktopFixture : ::testing::Test {
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
        // Settings are reset before and after each test so that remembered positions never carry
        // over between tests; the welcome screen is switched off.
        CurrentSettings() = AppSettings{};
        CurrentSettings().m_bShowWelcome = 0;
    }
    void TearDown() override { CurrentSettings() = AppSettings{}; }

    // Opens the main window as the program does and waits for both windows to stand.
    std::unique_ptr<CPhotoEditDlg> Open() {
        auto window = std::make_unique<CPhotoEditDlg>();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Exposure alone is not enough: the program places the preview only after the main window
        // is shown, and the pause lets the window manager frame it.
        EXPECT_TRUE(WaitFor([&] { return window->Placement().IsPlaced(); }));
        Pause(300);
        return window;
    }

    ScriptedPrompter prompter;  // the start-up folder choice is turned down
};

}  // namespace

TEST_F(DesktopFixture, FirstStartPlacesTheFramedPairBesideTheMiddle) {
    auto window = Open();
    CPreviewDlg* preview = window->Preview();
    platform::Rect work = platform::WorkArea(window.get());
    QRect main = window->frameGeometry(), side = preview->frameGeometry();
    // A frame taller than the client area shows that the window manager added decorations, and the
    // positions below include them.
    ASSERT_GT(main.height(), window->height()) << "framed by the window manager";
    // QRect::right() is inclusive, so right() + 1 is the first column after the frame; for a work
    // area starting at 0 and 1920 wide, that column is 960.
    EXPECT_EQ(main.right() + 1, work.left + work.Width() / 2) << "the main window's frame ends in the middle";
    EXPECT_EQ(main.top(), work.top + work.Height() / 2 - main.height() / 2) << "centred, title bar and all";
    // Docked, the preview starts at the column after the main frame, at the same top and with the
    // same height.
    EXPECT_EQ(side.topLeft(), QPoint(main.right() + 1, main.top()));
    EXPECT_EQ(side.height(), main.height());
    EXPECT_EQ(preview->windowTitle(), "Preview");
}

TEST_F(DesktopFixture, APreviewDraggedAwayStaysThereAndComesBackThereAfterARestart) {
    SettingsRect left;
    {
        auto window = Open();
        CPreviewDlg* preview = window->Preview();
        ASSERT_EQ(preview->windowTitle(), "Preview");
        DragTitleBar(preview, QPoint(150, 0));
        // The title changes once the preview is undocked, which is how the test knows the drag
        // detached it.
        ASSERT_TRUE(WaitFor([&] { return preview->windowTitle() == "Nabrel Photo Vantelo - Preview"; }))
            << "undocked";
        left = ToSettings(preview->frameGeometry());
        EXPECT_EQ(CurrentSettings().m_rcPreview, left) << "remembered where it was left";
        QRect before = preview->frameGeometry();
        DragTitleBar(window.get(), QPoint(-60, 40));
        // After undocking, moving the main window must leave the preview where it is.
        EXPECT_EQ(preview->frameGeometry(), before) << "an undocked preview stays when the main window moves";
        // Closing ends the first run; CurrentSettings keeps what it stored for the Open below.
        window->close();
    }
    // The next start, with the settings the first one leaves.
    auto again = Open();
    EXPECT_EQ(ToSettings(again->Preview()->frameGeometry()), left);
    EXPECT_EQ(again->Preview()->windowTitle(), "Nabrel Photo Vantelo - Preview");
}

TEST_F(DesktopFixture, ADockedPreviewFollowsAMainWindowDraggedByItsTitleBar) {
    auto window = Open();
    CPreviewDlg* preview = window->Preview();
    QPoint start = preview->frameGeometry().topLeft();
    DragTitleBar(window.get(), QPoint(-80, 50));
    // The program learns of a window manager move only when it ends, so the preview's new position
    // is waited for.
    EXPECT_TRUE(WaitFor([&] { return preview->frameGeometry().left() == window->frameGeometry().right() + 1; }));
    EXPECT_EQ(preview->frameGeometry().top(), window->frameGeometry().top());
    EXPECT_NE(preview->frameGeometry().topLeft(), start);
    EXPECT_EQ(preview->windowTitle(), "Preview");
}

TEST_F(DesktopFixture, MinimisingTheMainWindowTakesThePreviewAlongAndBack) {
    auto window = Open();
    CPreviewDlg* preview = window->Preview();
    QRect where = preview->frameGeometry();
    // Minimising goes through the window manager, not through Qt, as a click on the frame's button
    // would.
    Xdotool("windowminimize --sync " + Id(window.get()));
    EXPECT_TRUE(WaitFor([&] { return !Mapped(preview); })) << "the preview left on the screen";
    Xdotool("windowactivate --sync " + Id(window.get()));
    EXPECT_TRUE(WaitFor([&] { return Mapped(preview) && Mapped(window.get()); })) << "both come back";
    EXPECT_TRUE(WaitFor([&] { return preview->frameGeometry() == where; })) << "where it was";
}

TEST_F(DesktopFixture, ActivatingTheMainWindowBringsThePreviewUpJustBehindIt) {
    auto window = Open();
    CPreviewDlg* preview = window->Preview();
    // Another program's window over the preview, and active.
    QWidget other;
    other.setWindowTitle("Other");
    // Slightly wider than the preview on both sides, so that it covers the preview completely.
    other.setGeometry(preview->frameGeometry().adjusted(-20, 0, 20, 0));
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return other.isActiveWindow(); }));
    QRect main = window->geometry();
    // Clicks inside the main window near its bottom-left corner, a spot the covering window does
    // not reach.
    Xdotool("mousemove --sync " + std::to_string(main.left() + 8) + " " + std::to_string(main.bottom() - 8) +
            " click 1");
    ASSERT_TRUE(WaitFor([&] { return window->isActiveWindow(); }));
    std::vector<WId> order;
    EXPECT_TRUE(WaitFor([&] {
        order = Stacking();
        // Stacking runs bottom to top, so the main window must be last and the preview directly
        // beneath it, above the other window.
        return order.size() >= 3 && order.back() == window->winId() && order[order.size() - 2] == preview->winId();
    })) << "the preview stays hidden under the other window";
}

TEST_F(DesktopFixture, AltWithTheKeypadsPlusAndMinusZooms) {
    TempDir dir;
    WriteFile(dir.File("a.jpg"), MakeFlatJpeg(640, 480, JpegKind::Colour, 40, 90, 140));
    CurrentSettings().m_bFastLoad = 0;
    auto window = Open();
    window->OpenFolder().ScanFolderWithProgress(dir.Path());
    CPreviewDlg* preview = window->Preview();
    // The image loads asynchronously after the folder scan, so the test waits for it before
    // zooming.
    ASSERT_TRUE(WaitFor([&] { return preview->Image() != nullptr; }));
    // Keys from xdotool go to the active window, so the main window is brought forward first.
    window->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return window->isActiveWindow(); }));
    float fit = preview->View().Scale();
    Xdotool("key alt+KP_Add");
    EXPECT_TRUE(WaitFor([&] { return preview->View().Scale() > fit; })) << "Alt + keypad plus zooms in";
    Xdotool("key alt+KP_Subtract");
    // The comparison is exact, so one step in and one step out must return precisely to the fit
    // scale.
    EXPECT_TRUE(WaitFor([&] { return preview->View().Scale() == fit; })) << "Alt + keypad minus zooms out";
}

TEST_F(DesktopFixture, AQuickClickOnThePictureLeavesThePreviewWhereItIs) {
    auto window = Open();
    CPreviewDlg* preview = window->Preview();
    // The picture frame's geometry is relative to the preview, so it is shifted by the preview's
    // client origin to get screen coordinates.
    QRect frame = preview->Frame()->geometry().translated(preview->geometry().topLeft());
    QPoint at = frame.center();
    QRect before = preview->frameGeometry();
    QPoint shown = OnScreen(preview);
    // The pointer arrives and clicks at once, then goes on its way.
    Xdotool("mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " click 1 mousemove_relative 90 70");
    Pause(400);
    Xdotool("mousemove_relative 40 30");
    Pause(400);
    EXPECT_EQ(OnScreen(preview), shown) << "the preview followed the pointer with no button held";
    Xdotool("click 1");  // what ends such a move
    Pause(300);
    // A drag on the picture still moves it.
    Xdotool("mousemove --sync " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " mousedown 1");
    // Eight steps of 10 pixels move the pointer 80 down; the check below asks only for more than
    // 40.
    for (int step = 1; step <= 8; ++step) {
        Xdotool("mousemove_relative --sync 0 10");
        Pause(20);
    }
    Xdotool("mouseup 1");
    EXPECT_TRUE(WaitFor([&] { return preview->frameGeometry().top() > before.top() + 40; }));
}

TEST_F(DesktopFixture, WindowsRememberedOffTheScreenComeBackWithTheirTitleBarsReachable) {
    platform::Rect work = platform::WorkArea(nullptr);
    // Both windows are remembered above the work area, the main window by 200 and the preview by
    // 500, with their title bars off the screen.
    CurrentSettings().m_rcMain = {work.left + 300, work.top - 200, work.left + 1200, work.top + 600};
    CurrentSettings().m_rcPreview = {work.left + 400, work.top - 500, work.left + 800, work.top + 100};
    auto window = Open();
    QRect main = window->frameGeometry(), preview = window->Preview()->frameGeometry();
    EXPECT_EQ(main.top(), work.top) << "the title bar is on the screen";
    EXPECT_EQ(preview.top(), work.top);
    // After both are pulled down to the top, the preview must still not overlap the main window.
    EXPECT_FALSE(main.intersects(preview)) << "the preview is not stacked behind the main window";
}

TEST_F(DesktopFixture, DialogsAskForACloseButtonOnlyAndStayWithTheirWindow) {
    auto window = Open();
    std::uint32_t now = 0;
    // The dialog reads time through the function it is given, so the test drives the clock by
    // hand.
    CProgressDlg progress(window.get(), [&] { return now; });
    // The clock moves past 500 before any text is set, and a window is expected to exist
    // afterwards.
    now += 501;
    progress.SetText("step");
    QWidget* dialog = progress.Window();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    std::string id = Id(dialog);
    // Motif hints: flags, functions, decorations. Functions 0x08 and 0x10 are minimise and maximise.
    std::string hints = Output("xprop -id " + id + " -notype _MOTIF_WM_HINTS");
    unsigned flags = 0, functions = 0;
    // Only flags and functions are read; a count of 2 shows that the property exists and was
    // parsed.
    ASSERT_EQ(std::sscanf(hints.c_str(), "_MOTIF_WM_HINTS = %x, %x", &flags, &functions), 2) << hints;
    EXPECT_TRUE(functions & 0x20) << "a close button: " << hints;
    EXPECT_FALSE(functions & (0x01 | 0x08 | 0x10)) << "no minimise or maximise: " << hints;
    // WM_TRANSIENT_FOR prints the owner as 0x-prefixed hex, so the owner id is formatted the same
    // way.
    std::string owner = "0x" + QString::number(window->winId(), 16).toStdString();
    EXPECT_NE(Output("xprop -id " + id + " WM_TRANSIENT_FOR").find(owner), std::string::npos) << "kept with the main window";
    EXPECT_EQ(Output("xprop -id " + id + " _NET_WM_ALLOWED_ACTIONS").find("MAXIMIZE"), std::string::npos);
    // Ends the progress dialog before the main window goes away at the end of the test.
    progress.Finish();
}
