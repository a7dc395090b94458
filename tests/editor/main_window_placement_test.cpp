/*
 * Checks how the photo editor's main window and its preview window are placed and kept together.
 * It covers where both windows go on a first start, how stored rectangles are pulled back onto the
 * work area, how the controls follow a resize, and how the docked preview follows moves and
 * resizes, snaps and undocks. It also checks that minimising, enabling, the wheel and closing are
 * shared between the two windows. Each test resets the shared settings at both ends, because the
 * windows write their rectangles there as they move. Most tests show a dialog and wait until it
 * reports itself placed before measuring, since the frame sizes are only known once the platform
 * has shown the window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <functional>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWheelEvent>

#include "app/current_settings.h"
#include "editor/photo_edit_dlg.h"
#include "preview/docking.h"
#include "preview/preview_dlg.h"
#include "res/control_names.h"
#include "res/resource.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/wait_for.h"

using testing_support::WaitFor;

namespace {

struct PlacementFixture : ::testing::Test {
    // The reset in both the constructor and the destructor keeps a rectangle saved by one test
    // from deciding where the next test's windows open.
    PlacementFixture() { CurrentSettings() = AppSettings{}; }
    ~PlacementFixture() override { CurrentSettings() = AppSettings{}; }
    // The start-up folder choice, turned down.
    testing_support::ScriptedPrompter prompter;
};

// QRect keeps an inclusive right(), so a rect with left 0 and Width() 100 comes out with right()
// at 99.
QRect ToQRect(const platform::Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Runs a fixed five rounds of event processing rather than waiting on a condition, so that events
// posted while handling earlier ones, such as the preview following a move, are also delivered
// before the checks.
void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Shown, and placed by the frames the platform put round both windows.
void ShowPlaced(CPhotoEditDlg& dialog) {
    dialog.show();
    // Waits until the dialog's placement says it is done; only after that do the frame sizes and
    // positions read below mean anything.
    ASSERT_TRUE(WaitFor([&] { return dialog.Placement().IsPlaced(); }));
    Settle();
}

// Looks the control up by its resource id; the geometry is relative to its parent, so window moves
// do not show in it.
QRect Geometry(QWidget* dialog, int id) { return FindControl<QWidget>(dialog, id)->geometry(); }

// The width and height the borders and title bar add to the client size; zero on both sides where
// the platform draws no frame.
QSize FrameExtra(const QWidget* window) { return window->frameGeometry().size() - window->size(); }

}  // namespace

TEST_F(PlacementFixture, FirstStartPutsTheMainWindowLeftOfTheMiddleAndThePreviewBesideIt) {
    CPhotoEditDlg dialog;
    ShowPlaced(dialog);
    CPreviewDlg* preview = dialog.Preview();
    // With no frame, outer and inner sizes would match and the outer-size arithmetic below would
    // prove nothing.
    ASSERT_NE(FrameExtra(&dialog), QSize(0, 0)) << "the platform frames windows";
    platform::Rect work = platform::WorkArea(&dialog);
    // Outer sizes: the frames and title bars count.
    QSize outer = dialog.Placement().TemplateSize() + FrameExtra(&dialog);
    // The expected placement comes from the same placement function, fed outer sizes; the preview
    // is given its minimum client width plus its own frame width.
    FirstPlacement want =
        PlaceFirstTime(work, outer.width(), outer.height(), preview->MinimumSize().width() + FrameExtra(preview).width());
    EXPECT_EQ(dialog.frameGeometry(), ToQRect(want.main));
    // right() is inclusive, so the +1 gives the first column after the window: with a work area
    // from 0 to 1920, the edge lands at 960.
    EXPECT_EQ(dialog.frameGeometry().right() + 1, work.left + work.Width() / 2) << "right edge in the middle";
    EXPECT_EQ(preview->frameGeometry(), ToQRect(want.preview));
    EXPECT_EQ(preview->GetDockSide(false), kDockRight);
    // Compares client sizes: the template size does not include the frame.
    EXPECT_EQ(dialog.minimumSize(), dialog.Placement().TemplateSize()) << "never smaller than the template";
}

TEST_F(PlacementFixture, StoredRectanglesArePulledIntoTheWorkAreaFrameAndAll) {
    CPhotoEditDlg probe;
    ShowPlaced(probe);
    QSize outer = probe.Placement().TemplateSize() + FrameExtra(&probe);
    QSize previewOuter = probe.Preview()->frameGeometry().size();
    platform::Rect work = platform::WorkArea(&probe);
    AppSettings& settings = CurrentSettings();
    // Mostly off the right edge: too narrow once clipped, so it starts at the left edge.
    settings.m_rcMain = {work.right - 100, work.top + 10, work.right + outer.width(), work.top + 10 + outer.height()};
    // Above the top and past the right edge, clear of the main window.
    ASSERT_LE(outer.width() + previewOuter.width() + 30, work.Width());
    // Starts 30 above the top and ends 30 past the right edge, so it is previewOuter.width() + 60
    // wide and previewOuter.height() + 30 high.
    settings.m_rcPreview = {work.right - previewOuter.width() - 30, work.top - 30, work.right + 30,
                            work.top + previewOuter.height()};
    CPhotoEditDlg dialog;
    ShowPlaced(dialog);
    // Clipped, the stored rect would be 100 pixels wide, less than the template; the window gets
    // its template outer size at the left edge and keeps its stored top.
    EXPECT_EQ(dialog.frameGeometry(), QRect(work.left, work.top + 10, outer.width(), outer.height()));
    // The pulled-in rectangle is written back to the settings.
    EXPECT_EQ(settings.m_rcMain.left, work.left);
    // The preview is clipped rather than moved: its left edge stays, its width loses the 30 past
    // the right edge and its height the 30 above the top.
    EXPECT_EQ(dialog.Preview()->frameGeometry(),
              QRect(work.right - previewOuter.width() - 30, work.top, previewOuter.width() + 30, previewOuter.height()))
        << "its title bar on the screen";
}

// A main window remembered above the screen, and a preview remembered off it
// that would end up behind the main window once both are pulled in.
TEST_F(PlacementFixture, WindowsRememberedOffTheScreenComeBackReachable) {
    CPhotoEditDlg probe;
    ShowPlaced(probe);
    QSize outer = probe.Placement().TemplateSize() + FrameExtra(&probe);
    QSize previewOuter = probe.Preview()->frameGeometry().size();
    platform::Rect work = platform::WorkArea(&probe);
    AppSettings& settings = CurrentSettings();
    // Its left edge is 900 and its top 400 outside the work area, with the right and bottom edges
    // an outer size in from the work area's corner.
    settings.m_rcMain = {work.left - 900, work.top - 400, work.left + outer.width(), work.top + outer.height()};
    // Wholly off the screen, far above and to the left; pulled in alone it would reach the
    // top-left corner the main window also takes.
    settings.m_rcPreview = {work.left - 2000, work.top - 2000, work.left - 2000 + previewOuter.width(),
                            work.top - 2000 + previewOuter.height()};
    CPhotoEditDlg dialog;
    ShowPlaced(dialog);
    QRect main = dialog.frameGeometry(), preview = dialog.Preview()->frameGeometry();
    EXPECT_EQ(main.topLeft(), QPoint(work.left, work.top)) << "the title bar is on the screen";
    EXPECT_GE(preview.top(), work.top);
    EXPECT_FALSE(main.intersects(preview)) << "the preview is not stacked behind the main window";
    // right() is inclusive, so right() + 1 is the first column clear of the main window.
    EXPECT_EQ(preview.left(), main.right() + 1) << "beside it instead";
}

TEST_F(PlacementFixture, AStoredRectangleSmallerThanTheTemplateGivesTheFirstStartPlacement) {
    CPhotoEditDlg probe;
    ShowPlaced(probe);
    QRect first = probe.frameGeometry();
    // The right edge is exclusive, so this rectangle is one pixel narrower than the first-start
    // frame.
    CurrentSettings().m_rcMain = {10, 10, 10 + first.width() - 1, 500};
    // A preview rectangle is stored as well, and the main window still comes out at the
    // first-start frame.
    CurrentSettings().m_rcPreview = {600, 10, 900, 500};
    CPhotoEditDlg dialog;
    ShowPlaced(dialog);
    EXPECT_EQ(dialog.frameGeometry(), first);
}

TEST_F(PlacementFixture, ControlsFollowTheWindowsSizeByItsRules) {
    CPhotoEditDlg dialog;
    ShowPlaced(dialog);
    std::map<int, QRect> before;
    const int ids[] = {res::IDC_PHOTO_LIST, res::IDC_CAPTION, res::IDC_KEYWORDS, res::ID_REVERT, res::ID_SAVE_CHANGES,
                       res::IDC_SEQUENCE_ON, res::IDC_SEQUENCE, res::IDC_GRADE, res::ID_BROWSE_FOLDER, res::ID_NEXT_PHOTO,
                       res::ID_DELETE_PHOTO, res::IDC_FILE_NAME, res::ID_TOGGLE_FILE_NAME, res::IDC_FOLDER};
    for (int id : ids) before[id] = Geometry(&dialog, id);
    // Grows the client area by 100 in width and 80 in height; each expectation below is a share of
    // those two numbers.
    dialog.resize(dialog.width() + 100, dialog.height() + 80);
    Settle();
    // Both lambdas measure the change from the template layout saved before the resize.
    auto moved = [&](int id) { return Geometry(&dialog, id).topLeft() - before[id].topLeft(); };
    auto grown = [&](int id) { return Geometry(&dialog, id).size() - before[id].size(); };
    // 60 of the 80 extra rows go to the list, and the caption below it takes the remaining 20.
    EXPECT_EQ(grown(res::IDC_PHOTO_LIST), QSize(100, 60)) << "the list takes three quarters of the height";
    EXPECT_EQ(moved(res::IDC_CAPTION), QPoint(0, 60));
    EXPECT_EQ(grown(res::IDC_CAPTION), QSize(100, 20)) << "the caption the rest";
    EXPECT_EQ(moved(res::IDC_KEYWORDS), QPoint(0, 60));
    EXPECT_EQ(moved(res::ID_DELETE_PHOTO), QPoint(100, 60)) << "down with the list's bottom";
    EXPECT_EQ(moved(res::ID_NEXT_PHOTO), QPoint(100, 0));
    EXPECT_EQ(moved(res::ID_BROWSE_FOLDER), QPoint(100, 0));
    EXPECT_EQ(grown(res::IDC_FOLDER), QSize(100, 0));
    EXPECT_EQ(moved(res::ID_REVERT), QPoint(100, 80)) << "Revert follows the right edge";
    EXPECT_EQ(moved(res::ID_SAVE_CHANGES), QPoint(0, 80)) << "Save Changes stays at the left";
    // The sequence controls move by half the extra width, 50 of 100.
    EXPECT_EQ(moved(res::IDC_SEQUENCE_ON), QPoint(50, 80));
    EXPECT_EQ(moved(res::IDC_SEQUENCE), QPoint(50, 80));
    EXPECT_EQ(grown(res::IDC_SEQUENCE), QSize(50, 0));
    EXPECT_EQ(grown(res::IDC_GRADE), QSize(50, 0));
    EXPECT_EQ(moved(res::IDC_FILE_NAME), QPoint(0, 80));
    EXPECT_EQ(grown(res::IDC_FILE_NAME), QSize(100, 0));
    EXPECT_EQ(moved(res::ID_TOGGLE_FILE_NAME), QPoint(100, 80));

    // After a grow and a shrink, every control has to land back on its original pixels, with no
    // drift.
    dialog.resize(dialog.Placement().TemplateSize());
    Settle();
    for (int id : ids) EXPECT_EQ(Geometry(&dialog, id), before[id]) << "back at the template size: " << id;
}

TEST_F(PlacementFixture, TheDockedPreviewFollowsTheMainWindow) {
    CPhotoEditDlg dialog;
    ShowPlaced(dialog);
    CPreviewDlg* preview = dialog.Preview();
    ASSERT_TRUE(preview->isVisible());
    ASSERT_EQ(preview->GetDockSide(true), kDockRight);
    EXPECT_EQ(preview->windowTitle(), "Preview");
    QPoint start = preview->pos();
    // Moves the main window 30 left and 20 down; a docked preview moves by the same amount.
    dialog.move(dialog.pos() + QPoint(-30, 20));
    Settle();
    EXPECT_EQ(preview->pos(), start + QPoint(-30, 20));
    // Widening the main window by 40 pushes a right-docked preview 40 to the right: -30 + 40 gives
    // the 10 checked below.
    dialog.resize(dialog.width() + 40, dialog.height());
    Settle();
    EXPECT_EQ(preview->pos(), start + QPoint(10, 20)) << "dragging the right edge moves it along";
    // The stored right edge is exclusive: left plus width.
    EXPECT_EQ(CurrentSettings().m_rcMain.right, dialog.frameGeometry().left() + dialog.frameGeometry().width());
}

TEST_F(PlacementFixture, AMovedPreviewSnapsToTheMainWindowAndUndocks) {
    CPhotoEditDlg dialog;
    ShowPlaced(dialog);
    CPreviewDlg* preview = dialog.Preview();
    QRect main = dialog.frameGeometry();
    // A 30-pixel gap from the main window's right edge is too far to stay docked, and the title
    // changes to the undocked one.
    preview->move(main.left() + main.width() + 30, main.top() + 40);
    Settle();
    EXPECT_EQ(preview->GetDockSide(false), kNotDocked);
    EXPECT_EQ(preview->windowTitle(), "Nabrel Photo Vantelo - Preview");
    // A 5-pixel gap and a top 3 pixels lower are close enough to snap.
    preview->move(main.left() + main.width() + 5, main.top() + 3);
    Settle();
    EXPECT_EQ(preview->GetDockSide(false), kDockRight);
    EXPECT_EQ(preview->frameGeometry().topLeft(), QPoint(main.left() + main.width(), main.top()))
        << "snapped to the edge, tops aligned";
    EXPECT_EQ(preview->windowTitle(), "Preview");
    EXPECT_EQ(CurrentSettings().m_rcPreview.left, preview->frameGeometry().left()) << "the position is remembered";
}

TEST_F(PlacementFixture, APreviewDraggedAwayUndocksStaysAndIsRemembered) {
    CPhotoEditDlg dialog;
    ShowPlaced(dialog);
    CPreviewDlg* preview = dialog.Preview();
    ASSERT_EQ(preview->GetDockSide(false), kDockRight);
    // Moves it 150 pixels right of its docked place.
    QPoint away = preview->pos() + QPoint(150, 0);
    preview->move(away);
    Settle();
    EXPECT_EQ(preview->windowTitle(), "Nabrel Photo Vantelo - Preview");
    QRect frame = preview->frameGeometry();
    // Stored as the outer frame with exclusive right and bottom edges.
    EXPECT_EQ(CurrentSettings().m_rcPreview, (SettingsRect{frame.left(), frame.top(), frame.left() + frame.width(),
                                                            frame.top() + frame.height()}))
        << "remembered as the user left it, frame and all";
    // A move of the main window that would carry a docked preview along.
    dialog.move(dialog.pos() + QPoint(-40, 30));
    Settle();
    EXPECT_EQ(preview->pos(), away) << "an undocked preview stays where it is";
}

TEST_F(PlacementFixture, MinimisingTheMainWindowTakesThePreviewAlong) {
    CPhotoEditDlg dialog;
    ShowPlaced(dialog);
    CPreviewDlg* preview = dialog.Preview();
    QRect where = preview->frameGeometry();
    // The preview is hidden along with the main window and comes back at the same frame.
    dialog.showMinimized();
    Settle();
    EXPECT_FALSE(preview->isVisible());
    dialog.showNormal();
    Settle();
    EXPECT_TRUE(preview->isVisible()) << "back with the main window";
    EXPECT_EQ(preview->frameGeometry(), where);
    preview->showMinimized();
    Settle();
    EXPECT_TRUE(dialog.isMinimized()) << "minimising the preview minimises the program";
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(PlacementFixture, AMainWindowMovedOffTheWorkAreaIsNotRemembered) {
    CPhotoEditDlg dialog;
    ShowPlaced(dialog);
    SettingsRect kept = CurrentSettings().m_rcMain;
    platform::Rect work = platform::WorkArea(&dialog);
    // Puts the main window 50 pixels past the work area's right edge; the stored rectangle keeps
    // its last on-screen value.
    dialog.move(work.right + 50, work.top + 10);
    Settle();
    EXPECT_EQ(CurrentSettings().m_rcMain, kept);
}

TEST_F(PlacementFixture, ThePreviewSharesTheMainWindowsWheelEnablingAndClosing) {
    CPhotoEditDlg dialog;
    ShowPlaced(dialog);
    CPreviewDlg* preview = dialog.Preview();
    PreviewImage image;
    // 1200 x 800 at 3 bytes a pixel; each row is filled with its 3600 bytes of one grey.
    ASSERT_TRUE(image.Allocate(1200, 800, 3));
    for (int y = 0; y < 800; ++y) std::fill(image.Row(y), image.Row(y) + 3600, std::uint8_t(90));
    preview->SetImage(&image);
    float fit = preview->View().Scale();
    // One wheel notch of -120 at a point inside the main window, sent to the main window rather
    // than to the preview.
    QWheelEvent toward(QPointF(5, 5), dialog.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&dialog, &toward);
    // One notch multiplies the fitted scale by 1.25.
    EXPECT_FLOAT_EQ(preview->View().Scale(), fit * 1.25f) << "the wheel over the main window zooms the preview";
    // The image is a local of this test; the preview is cleared before the enable and close
    // checks.
    preview->SetImage(nullptr);

    dialog.setEnabled(false);
    EXPECT_FALSE(preview->isEnabled());
    dialog.setEnabled(true);
    EXPECT_TRUE(preview->isEnabled());

    preview->close();
    Settle();
    EXPECT_FALSE(dialog.isVisible()) << "closing the preview closes the program's window";
}

TEST_F(PlacementFixture, SizingThePreviewsTopEdgeNearTheMainWindowsBottomDocksItBelow) {
    CPhotoEditDlg dialog;
    ShowPlaced(dialog);
    CPreviewDlg* preview = dialog.Preview();
    QRect main = dialog.frameGeometry();
    int mainBottom = main.top() + main.height();
    // Puts the preview 40 pixels below the main window's bottom and 20 pixels in from its left,
    // far enough to undock.
    preview->setGeometry(main.left() + 20, mainBottom + 40, preview->width(), preview->height());
    Settle();
    ASSERT_EQ(preview->GetDockSide(false), kNotDocked);
    QRect away = preview->frameGeometry();
    // The top edge dragged up to 5 pixels below the main window.
    preview->setGeometry(preview->geometry().adjusted(0, mainBottom + 5 - away.top(), 0, 0));
    Settle();
    // The top snaps onto the main window's bottom, 5 pixels up, while the bottom stays where it
    // was.
    EXPECT_EQ(preview->frameGeometry().top(), mainBottom);
    EXPECT_EQ(preview->frameGeometry().bottom(), away.bottom()) << "only the dragged edge moves";
    EXPECT_EQ(preview->GetDockSide(false), kDockBelow);
    EXPECT_EQ(preview->windowTitle(), "Preview");
}
