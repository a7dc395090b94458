/*
 * Tests the preview dialog by putting images into it, driving its zoom icon, wheel, scroll bars,
 * window size and buttons, and reading back what its frame paints. The fixture resets the global
 * settings, builds a CPreviewDlg under a parent widget, shows it and flushes events before each
 * test. Each pixel check then grabs the frame widget anew. This means a setting changed after
 * SetImage shows in the next grab.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

#include "app/current_settings.h"
#include "preview/preview_dlg.h"
#include "preview/preview_frame.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

// Left half red, right half blue, or black and white columns.
PreviewImage MakeImage(int width, int height, bool stripes = false) {
    // Three bytes a pixel. The left half sets the third byte and the checks below read it back as
    // red, so the bytes go blue, green, red.
    PreviewImage image;
    EXPECT_TRUE(image.Allocate(width, height, 3));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.Row(y) + 3 * x;
            if (stripes) {
                // Every channel is 0 in even columns and 255 in odd ones, so any average over
                // several columns comes out near grey.
                p[0] = p[1] = p[2] = x % 2 ? 255 : 0;
            } else {
                // Integer halving: at width 1200, columns 0 to 599 are the left half.
                bool left = x < width / 2;
                p[0] = left ? 0 : 255;
                p[1] = 0;
                p[2] = left ? 255 : 0;
            }
        }
    }
    return image;
}

struct PreviewFixture : ::testing::Test {
    PreviewFixture() {
        // Settings are global, so they are reset before the dialog reads them. The destructor
        // resets them again, so that m_bFastScale or m_nToolTips set by one test do not reach the
        // next.
        CurrentSettings() = AppSettings{};
        // The dialog is a child of main, which is declared first and is destroyed with the
        // fixture, taking the dialog with it.
        preview = new CPreviewDlg(&main);
        preview->InitDialog();
        preview->show();
        // Lets show and layout finish, so the frame has its size before the first grab.
        QApplication::processEvents();
    }
    ~PreviewFixture() override { CurrentSettings() = AppSettings{}; }

    QColor FramePixel(int x, int y) {
        QImage shot = preview->Frame()->grab().toImage();
        // The view's rectangles are in the dialog's coordinates, while the grab is in the frame's
        // own. With the frame at (10, 20), view point (15, 25) is pixel (5, 5) of the shot.
        return shot.pixelColor(x - preview->View().Frame().x, y - preview->View().Frame().y);
    }
    QColor FrameCentre() {
        ViewRect d = preview->View().Destination();
        return FramePixel(d.x + d.w / 2, d.y + d.h / 2);
    }
    QScrollBar* Bar(int id) { return FindControl<QScrollBar>(preview, id); }

    QWidget main;
    CPreviewDlg* preview;
};

// Sends only the press, with no release, so the icon's handler must act on the press.
void Click(QWidget* widget, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

}  // namespace

TEST_F(PreviewFixture, AnEmptyFrameIsDarkGrey) {
    ViewRect inner = preview->View().Inner();
    // Dark grey shows at the inner area's corner and at its centre alike, with no image set.
    EXPECT_EQ(FramePixel(inner.x, inner.y), QColor(32, 32, 32));
    EXPECT_EQ(FramePixel(inner.x + inner.w / 2, inner.y + inner.h / 2), QColor(32, 32, 32));
}

TEST_F(PreviewFixture, ANewImageIsFittedAndPaintedWithDarkGreyAround) {
    PreviewImage image = MakeImage(1200, 400);
    preview->SetImage(&image);
    const PreviewView& view = preview->View();
    // A new image starts at the smallest scale, which is the one that fits it.
    EXPECT_FLOAT_EQ(view.Scale(), view.MinScale());
    ViewRect d = view.Destination(), inner = view.Inner();
    // At 1200 by 400, the image is three times as wide as tall, so its width meets the frame's
    // inner width first and leaves bands above and below.
    EXPECT_EQ(d.w, inner.w) << "a wide image fills the frame's width";
    EXPECT_EQ(FramePixel(d.x + 2, d.y + d.h / 2), QColor(255, 0, 0));
    // Three pixels in from the right edge, clear of any blending at the border.
    EXPECT_EQ(FramePixel(d.x + d.w - 3, d.y + d.h / 2), QColor(0, 0, 255));
    EXPECT_EQ(FramePixel(d.x + d.w / 2, inner.y), QColor(32, 32, 32)) << "above the image";
    EXPECT_FALSE(Bar(res::IDC_PREVIEW_HSCROLL)->isEnabled()) << "nothing to scroll at the fit";

    // A null image clears the frame back to the background.
    preview->SetImage(nullptr);
    EXPECT_EQ(FramePixel(d.x + 2, d.y + d.h / 2), QColor(32, 32, 32));
}

TEST_F(PreviewFixture, TheStretchModeFollowsFastScaling) {
    PreviewImage image = MakeImage(1600, 1200, true);
    preview->SetImage(&image);
    CurrentSettings().m_bFastScale = 1;
    QColor fast = FrameCentre();
    // Fast scaling copies one source pixel, so the result is pure black or pure white, never a
    // blend.
    EXPECT_TRUE(fast == QColor(0, 0, 0) || fast == QColor(255, 255, 255)) << fast.name().toStdString();
    CurrentSettings().m_bFastScale = 0;
    QColor smooth = FrameCentre();

    // Smooth scaling averages a span of stripes. A span with an odd count has one more column of
    // one colour than the other, which the tolerance of 20 allows.
    EXPECT_NEAR(smooth.red(), 128, 20) << "averaged: an odd span is one stripe off even";
}

TEST_F(PreviewFixture, ZoomIconWheelAndScrollBars) {
    PreviewImage image = MakeImage(1200, 800);
    preview->SetImage(&image);
    float fit = preview->View().Scale();
    auto* icon = FindControl<QLabel>(preview, res::IDC_ZOOM);
    Click(icon, QPoint(icon->width() - 2, 1));
    // A press near the icon's upper right multiplies the scale by 1.5, and one near the lower left
    // divides it back. The float round trip is why the second check is a near one.
    EXPECT_FLOAT_EQ(preview->View().Scale(), fit * 1.5f) << "upper right: zoom in";
    Click(icon, QPoint(1, icon->height() - 2));
    EXPECT_NEAR(preview->View().Scale(), fit, 1e-6) << "lower left: zoom out";

    preview->SetZoom(2.0f);
    QScrollBar* h = Bar(res::IDC_PREVIEW_HSCROLL);
    ASSERT_TRUE(h->isEnabled());
    // At zoom 2 the page step is the visible source width, and the maximum is 1200 minus that
    // width. The value plus the page therefore never passes the image's last column.
    EXPECT_EQ(h->pageStep(), preview->View().Source().w);
    EXPECT_EQ(h->maximum(), 1200 - preview->View().Source().w) << "the furthest position shows the last column";
    EXPECT_EQ(h->value(), preview->View().Source().x);
    h->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(preview->View().Source().x, 0);
    EXPECT_EQ(FrameCentre(), QColor(255, 0, 0)) << "the left half in view";
    h->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page step moves the source rectangle by exactly its own width.
    EXPECT_EQ(preview->View().Source().x, preview->View().Source().w);
    h->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(preview->View().Source().x + preview->View().Source().w, 1200);
    EXPECT_EQ(FrameCentre(), QColor(0, 0, 255)) << "the right half in view";

    preview->Wheel(120);
    // One wheel step of 120 units from zoom 2.0 lands at 1.6.
    EXPECT_FLOAT_EQ(preview->View().Scale(), 1.6f);
}

TEST_F(PreviewFixture, GrowingTheWindowScalesTheViewAndMovesTheInfoPanel) {
    PreviewImage image = MakeImage(1200, 800);
    preview->SetImage(&image);
    preview->SetZoom(1.0f);
    ViewRect before = preview->View().Source();
    QWidget* group = FindControl<QGroupBox>(preview, res::IDC_PHOTO_INFO);
    QPoint groupBefore = group->pos();
    int frameWidth = preview->View().Frame().w;
    // Adds the frame's own width and 101 pixels of height, so the frame becomes twice as wide.
    preview->resize(preview->width() + frameWidth, preview->height() + 101);
    QApplication::processEvents();
    // The scale doubles from 1.0 to 2.0, so the same source span fills the wider frame, and its
    // centre stays within a pixel of where it was.
    EXPECT_FLOAT_EQ(preview->View().Scale(), 2.0f);
    EXPECT_NEAR(preview->View().Source().x + preview->View().Source().w / 2.0, before.x + before.w / 2.0, 1.0);
    EXPECT_EQ(preview->View().Frame().w, 2 * frameWidth);
    // The info group moves right by half the added width and down by the full added height.
    EXPECT_EQ(group->pos(), groupBefore + QPoint(frameWidth / 2, 101));
    EXPECT_EQ(preview->Frame()->width(), 2 * frameWidth);
}

TEST_F(PreviewFixture, ToolTipModes) {
    // Looks the control up on each call, so it reads the tooltip as it is at that moment.
    auto tip = [&](int id) { return FindControl<QWidget>(preview, id)->toolTip(); };
    EXPECT_TRUE(tip(res::IDC_ZOOM).contains("Zoom in/out control. Click on the + to zoom in")) << "verbose by default";
    EXPECT_TRUE(tip(res::IDC_DATE_LABEL).contains("this field will read &quot;Taken Date&quot;"));
    // Mode 1 gives short tips and leaves the frame without one. The mode is also stored in the
    // settings.
    preview->SetToolTipMode(1);
    EXPECT_EQ(tip(res::IDC_ZOOM), "Zoom In/Out (Alt+plus/Alt+minus)");
    EXPECT_EQ(tip(res::ID_ROTATE_LEFT), QString::fromUtf8("Rotate photo left 90\u00B0 (Ctrl-L)"));
    EXPECT_EQ(tip(res::IDC_SIZE_LABEL), "Size (in bytes) of photo file");
    EXPECT_EQ(tip(res::IDC_PREVIEW_FRAME), "");
    EXPECT_EQ(CurrentSettings().m_nToolTips, 1);
    preview->SetToolTipMode(0);
    EXPECT_EQ(tip(res::IDC_ZOOM), "");
    // An unknown mode is still stored, but it turns the tips off.
    preview->SetToolTipMode(7);
    EXPECT_EQ(tip(res::IDC_ZOOM), "") << "an unknown mode does not switch them on";
    EXPECT_EQ(CurrentSettings().m_nToolTips, 7);
}

TEST_F(PreviewFixture, ButtonsSendTheMainWindowsCommands) {
    std::vector<int> sent;
    QObject::connect(preview, &CPreviewDlg::commandRequested, [&](int id) { sent.push_back(id); });
    // Each click should emit commandRequested once, with the button's id, in the order clicked.
    for (int id : {res::ID_ROTATE_LEFT, res::ID_ROTATE_RIGHT, res::ID_VIEW_EXIF_INFO, res::ID_EDIT_EXTERNALLY})
        FindControl<QPushButton>(preview, id)->click();
    EXPECT_EQ(sent, (std::vector<int>{res::ID_ROTATE_LEFT, res::ID_ROTATE_RIGHT, res::ID_VIEW_EXIF_INFO,
                                      res::ID_EDIT_EXTERNALLY}));
}
