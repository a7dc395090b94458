#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWheelEvent>

#include "editor/photo_edit_dlg.h"
#include "preview/docking.h"
#include "preview/preview_dlg.h"
#include "preview/preview_settings.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

struct PlacementFixture : ::testing::Test {
    PlacementFixture() { CurrentSettings() = AppSettings{}; }
    ~PlacementFixture() override { CurrentSettings() = AppSettings{}; }
};

QRect ToQRect(const platform::Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

QRect Geometry(QWidget* dialog, int id) { return FindControl<QWidget>(dialog, id)->geometry(); }

}  // namespace

TEST_F(PlacementFixture, FirstStartPutsTheMainWindowLeftOfTheMiddleAndThePreviewBesideIt) {
    CPhotoEditDlg dialog;
    platform::Rect work = platform::WorkArea(&dialog);
    QSize size = dialog.TemplateSize();
    FirstPlacement want = PlaceFirstTime(work, size.width(), size.height(), dialog.Preview()->width());
    EXPECT_EQ(dialog.geometry(), ToQRect(want.main));
    EXPECT_EQ(dialog.Preview()->geometry(), ToQRect(want.preview));
    EXPECT_EQ(dialog.Preview()->height(), size.height()) << "as high as the main window";
    EXPECT_EQ(dialog.minimumSize(), size) << "never smaller than the template";
}

TEST_F(PlacementFixture, StoredRectanglesArePulledIntoTheWorkArea) {
    CPhotoEditDlg probe;
    QSize size = probe.TemplateSize();
    platform::Rect work = platform::WorkArea(&probe);
    AppSettings& settings = CurrentSettings();
    // Mostly off the right edge: too narrow once clipped, so it starts at the left edge.
    settings.m_rcMain = {work.right - 100, work.top + 10, work.right + size.width(), work.top + 10 + size.height()};
    settings.m_rcPreview = {work.left + 5, work.top - 30, work.left + 5 + probe.Preview()->width(),
                            work.top + probe.Preview()->height()};
    CPhotoEditDlg dialog;
    EXPECT_EQ(dialog.geometry(), QRect(work.left, work.top + 10, size.width(), size.height()));
    EXPECT_EQ(settings.m_rcMain.left, work.left);
    EXPECT_EQ(dialog.Preview()->geometry().top(), work.top) << "the preview's top clipped too";
}

TEST_F(PlacementFixture, AStoredRectangleSmallerThanTheTemplateGivesTheFirstStartPlacement) {
    CPhotoEditDlg probe;
    QRect first = probe.geometry();
    CurrentSettings().m_rcMain = {10, 10, 10 + probe.TemplateSize().width() - 1, 500};
    CurrentSettings().m_rcPreview = {600, 10, 900, 500};
    CPhotoEditDlg dialog;
    EXPECT_EQ(dialog.geometry(), first);
}

TEST_F(PlacementFixture, ControlsFollowTheWindowsSizeByItsRules) {
    CPhotoEditDlg dialog;
    dialog.show();
    Settle();
    std::map<int, QRect> before;
    const int ids[] = {res::IDC_PHOTO_LIST, res::IDC_CAPTION, res::IDC_KEYWORDS, res::ID_REVERT, res::ID_SAVE_CHANGES,
                       res::IDC_SEQUENCE_ON, res::IDC_SEQUENCE, res::IDC_GRADE, res::ID_BROWSE_FOLDER, res::ID_NEXT_PHOTO,
                       res::ID_DELETE_PHOTO, res::IDC_FILE_NAME, res::ID_TOGGLE_FILE_NAME, res::IDC_FOLDER};
    for (int id : ids) before[id] = Geometry(&dialog, id);
    dialog.resize(dialog.width() + 100, dialog.height() + 80);
    Settle();
    auto moved = [&](int id) { return Geometry(&dialog, id).topLeft() - before[id].topLeft(); };
    auto grown = [&](int id) { return Geometry(&dialog, id).size() - before[id].size(); };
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
    EXPECT_EQ(moved(res::IDC_SEQUENCE_ON), QPoint(50, 80));
    EXPECT_EQ(moved(res::IDC_SEQUENCE), QPoint(50, 80));
    EXPECT_EQ(grown(res::IDC_SEQUENCE), QSize(50, 0));
    EXPECT_EQ(grown(res::IDC_GRADE), QSize(50, 0));
    EXPECT_EQ(moved(res::IDC_FILE_NAME), QPoint(0, 80));
    EXPECT_EQ(grown(res::IDC_FILE_NAME), QSize(100, 0));
    EXPECT_EQ(moved(res::ID_TOGGLE_FILE_NAME), QPoint(100, 80));

    dialog.resize(dialog.TemplateSize());
    Settle();
    for (int id : ids) EXPECT_EQ(Geometry(&dialog, id), before[id]) << "back at the template size: " << id;
}

TEST_F(PlacementFixture, TheDockedPreviewFollowsTheMainWindow) {
    CPhotoEditDlg dialog;
    dialog.show();
    Settle();
    CPreviewDlg* preview = dialog.Preview();
    ASSERT_TRUE(preview->isVisible());
    ASSERT_EQ(preview->GetDockSide(true), kDockRight);
    EXPECT_EQ(preview->windowTitle(), "Preview");
    QPoint start = preview->pos();
    dialog.move(dialog.pos() + QPoint(-30, 20));
    Settle();
    EXPECT_EQ(preview->pos(), start + QPoint(-30, 20));
    dialog.resize(dialog.width() + 40, dialog.height());
    Settle();
    EXPECT_EQ(preview->pos(), start + QPoint(10, 20)) << "dragging the right edge moves it along";
    EXPECT_EQ(CurrentSettings().m_rcMain.right, dialog.geometry().left() + dialog.width());
}

TEST_F(PlacementFixture, AMovedPreviewSnapsToTheMainWindowAndUndocks) {
    CPhotoEditDlg dialog;
    dialog.show();
    Settle();
    CPreviewDlg* preview = dialog.Preview();
    QRect main = dialog.frameGeometry();
    preview->move(main.left() + main.width() + 30, main.top() + 40);
    Settle();
    EXPECT_EQ(preview->GetDockSide(false), kNotDocked);
    EXPECT_EQ(preview->windowTitle(), "Nabrel Photo Vantelo - Preview");
    preview->move(main.left() + main.width() + 5, main.top() + 3);
    Settle();
    EXPECT_EQ(preview->GetDockSide(false), kDockRight);
    EXPECT_EQ(preview->frameGeometry().topLeft(), QPoint(main.left() + main.width(), main.top()))
        << "snapped to the edge, tops aligned";
    EXPECT_EQ(preview->windowTitle(), "Preview");
    EXPECT_EQ(CurrentSettings().m_rcPreview.left, preview->geometry().left()) << "the position is remembered";
}

TEST_F(PlacementFixture, AMainWindowMovedOffTheWorkAreaIsNotRemembered) {
    CPhotoEditDlg dialog;
    dialog.show();
    Settle();
    SettingsRect kept = CurrentSettings().m_rcMain;
    platform::Rect work = platform::WorkArea(&dialog);
    dialog.move(work.right + 50, work.top + 10);
    Settle();
    EXPECT_EQ(CurrentSettings().m_rcMain, kept);
}

TEST_F(PlacementFixture, ThePreviewSharesTheMainWindowsWheelEnablingAndClosing) {
    CPhotoEditDlg dialog;
    dialog.show();
    Settle();
    CPreviewDlg* preview = dialog.Preview();
    PreviewImage image;
    ASSERT_TRUE(image.Allocate(1200, 800, 3));
    for (int y = 0; y < 800; ++y) std::fill(image.Row(y), image.Row(y) + 3600, std::uint8_t(90));
    preview->SetImage(&image);
    float fit = preview->View().Scale();
    QWheelEvent toward(QPointF(5, 5), dialog.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&dialog, &toward);
    EXPECT_FLOAT_EQ(preview->View().Scale(), fit * 1.25f) << "the wheel over the main window zooms the preview";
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
    dialog.show();
    Settle();
    CPreviewDlg* preview = dialog.Preview();
    QRect main = dialog.frameGeometry();
    int mainBottom = main.top() + main.height();
    preview->setGeometry(main.left() + 20, mainBottom + 40, preview->width(), preview->height());
    Settle();
    ASSERT_EQ(preview->GetDockSide(false), kNotDocked);
    QRect away = preview->frameGeometry();
    // The top edge dragged up to 5 pixels below the main window.
    preview->setGeometry(preview->geometry().adjusted(0, mainBottom + 5 - away.top(), 0, 0));
    Settle();
    EXPECT_EQ(preview->frameGeometry().top(), mainBottom);
    EXPECT_EQ(preview->frameGeometry().bottom(), away.bottom()) << "only the dragged edge moves";
    EXPECT_EQ(preview->GetDockSide(false), kDockBelow);
    EXPECT_EQ(preview->windowTitle(), "Preview");
}
