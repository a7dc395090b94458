/*
 * Checks PreviewView, the geometry that shows a display image in a frame. Source is the part of
 * the image shown and Destination is where it is drawn. The scale runs from the fit scale up to
 * 24, and zooming keeps the centre still while scrolling and panning move Source. The tests also
 * check the scroll-bar states, the ScrollTarget arithmetic and the zoom icon's halves.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "preview/preview_view.h"

namespace {

// A 1200 x 800 display image in a 404 x 304 frame at (10, 20).
PreviewView FittedView(int width = 1200, int height = 800) {
    PreviewView view;
    view.SetFrame({10, 20, 404, 304});
    view.SetImageSize(width, height);
    view.FitToWindow();
    return view;
}

double CentreX(const PreviewView& v) { return v.Source().x + v.Source().w / 2.0; }
double CentreY(const PreviewView& v) { return v.Source().y + v.Source().h / 2.0; }

}  // namespace

TEST(PreviewView, FitsALandscapeImageIntoTheFrame) {
    PreviewView view = FittedView();
    // The numbers fit a drawing area 4 pixels smaller than the frame: 400 / 1200 = 1/3 beats 300 /
    // 800. The 266 drawn rows show 798 image rows, centred at y = 22 + (300 - 266) / 2 = 39 and
    // starting at image row 1.
    EXPECT_EQ(view.Destination(), (ViewRect{12, 39, 400, 266}));
    EXPECT_FLOAT_EQ(view.Scale(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(view.MinScale(), view.Scale());
    EXPECT_EQ(view.Source(), (ViewRect{0, 1, 1200, 798}));
    ScrollBarState h = view.HorizontalBar(), v = view.VerticalBar();
    EXPECT_EQ(h.maximum, 1199);
    EXPECT_EQ(h.page, 1200);
    // The page equals the whole width, so the furthest position is 1199 - 1200 + 1 = 0.
    EXPECT_EQ(h.Furthest(), 0) << "nothing to scroll";
    EXPECT_EQ(v.maximum, 799);
    EXPECT_EQ(v.position, 1);
}

TEST(PreviewView, FitsAPortraitImageByItsHeight) {
    PreviewView view = FittedView(800, 1200);
    EXPECT_EQ(view.Destination(), (ViewRect{10 + (404 - 200) / 2, 22, 200, 300}));
    // 300 / 1200 = 0.25 is smaller than 400 / 800, so the height decides.
    EXPECT_FLOAT_EQ(view.Scale(), 0.25f);
}

TEST(PreviewView, ZoomStepsStayBetweenTheFitAnd24) {
    PreviewView view = FittedView();
    float fit = view.Scale();
    ASSERT_TRUE(view.ZoomIn());
    // Each step multiplies or divides by 1.5, and stepping stops at the fit scale and at 24.
    EXPECT_FLOAT_EQ(view.Scale(), fit * 1.5f);
    ASSERT_TRUE(view.ZoomOut());
    EXPECT_NEAR(view.Scale(), fit, 1e-6);
    while (view.ZoomIn()) {
    }
    EXPECT_FLOAT_EQ(view.Scale(), 24.0f);
    EXPECT_FALSE(view.SetZoom(30.0f)) << "already at the most";
    while (view.ZoomOut()) {
    }
    EXPECT_FLOAT_EQ(view.Scale(), fit);
    EXPECT_FALSE(view.SetZoom(0.01f)) << "never below the fit";
}

TEST(PreviewView, ZoomingKeepsTheCentreUnlessThatShowsBeyondTheEdge) {
    PreviewView view = FittedView();
    view.SetZoom(2.0f);
    ASSERT_TRUE(view.ScrollTo(true, 450));
    ASSERT_TRUE(view.ScrollTo(false, 250));
    double cx = CentreX(view), cy = CentreY(view);
    for (float z : {3.0f, 7.5f, 24.0f, 1.0f}) {
        view.SetZoom(z);
        EXPECT_NEAR(CentreX(view), cx, 1.0) << z;
        EXPECT_NEAR(CentreY(view), cy, 1.0) << z;
        // The visible width is 400 / z + 1 truncated: 134 at 3, 17 at 24 and 401 at 1.
        EXPECT_EQ(view.Source().w, static_cast<int>(400 / z + 1)) << z;
    }
    // Zooming out at an edge would show beyond it: the view is pushed back.
    view.SetZoom(4.0f);
    ASSERT_TRUE(view.ScrollTo(true, 0));
    view.SetZoom(1.0f);
    // Zooming out from the left edge keeps the source starting at column 0 instead of showing past
    // it.
    EXPECT_EQ(view.Source().x, 0);
    view.SetZoom(4.0f);
    view.ScrollTo(true, view.HorizontalBar().Furthest());
    view.SetZoom(1.0f);
    EXPECT_EQ(view.Source().x + view.Source().w, 1200);
}

TEST(PreviewView, TheWheelZoomsOutAwayFromTheUserAndInTowardsThem) {
    PreviewView view = FittedView();
    view.SetZoom(2.0f);
    EXPECT_TRUE(view.Wheel(120));
    // A positive delta zooms out: one notch of 120 takes 2.0 to 1.6. Half a notch does nothing.
    EXPECT_FLOAT_EQ(view.Scale(), 1.6f);
    EXPECT_TRUE(view.Wheel(-240));
    EXPECT_FLOAT_EQ(view.Scale(), 2.0f);
    EXPECT_FALSE(view.Wheel(60)) << "less than one notch";
}

TEST(PreviewView, PanningMovesByATenthOfTheVisiblePart) {
    PreviewView view = FittedView();
    // At 2.0, 400 / 2 + 1 = 201 columns and 151 rows are visible, so a pan moves 20 columns or 15
    // rows.
    view.SetZoom(2.0f);  // 201 x 151 image pixels visible
    int x = view.Source().x, y = view.Source().y;
    ASSERT_TRUE(view.Pan(kPanRight));
    EXPECT_EQ(view.Source().x, x + 20);
    ASSERT_TRUE(view.Pan(kPanUp));
    EXPECT_EQ(view.Source().y, y - 15);
    for (int i = 0; i < 100; ++i) view.Pan(kPanLeft);
    // Repeated pans stop at column 0, and a pan that cannot move returns false.
    EXPECT_EQ(view.Source().x, 0);
    EXPECT_FALSE(view.Pan(kPanLeft));

    view.SetZoom(24.0f);  // 17 x 13 visible: steps of 1
    int before = view.Source().y;
    ASSERT_TRUE(view.Pan(kPanDown));
    EXPECT_EQ(view.Source().y, before + 1);

    PreviewView tiny;
    tiny.SetFrame({0, 0, 404, 304});
    tiny.SetImageSize(9, 8);
    tiny.FitToWindow();
    tiny.SetZoom(24.0f);
    // The whole 9 x 8 image is visible, fewer than 10 pixels each way, so a tenth of it is no step
    // at all.
    EXPECT_FALSE(tiny.Pan(kPanRight)) << "fewer than 10 visible pixels";
    EXPECT_FALSE(tiny.Pan(kPanDown));
}

TEST(PreviewView, ScrollBarEndsShowTheFirstAndLastRows) {
    PreviewView view = FittedView();
    view.SetZoom(3.0f);
    ScrollBarState bar = view.VerticalBar();
    view.ScrollTo(false, ScrollTarget(bar, ScrollRequest::First));
    EXPECT_EQ(view.Source().y, 0);
    view.ScrollTo(false, ScrollTarget(view.VerticalBar(), ScrollRequest::Last));
    // Last scrolls so the bottom of the source lands exactly on the image's last row.
    EXPECT_EQ(view.Source().y + view.Source().h, 800);
}

TEST(PreviewView, ScrollRequests) {
    // With maximum 1199, page 200 and position 995, the furthest position is 1199 - 200 + 1 =
    // 1000. PageForward's 1195 is cut to it, and First and Last give 0 and 1000.
    ScrollBarState bar{0, 1199, 200, 995};
    struct Case {
        ScrollRequest request;
        int want;
    } cases[] = {
        {ScrollRequest::LineBack, 994},    {ScrollRequest::LineForward, 996}, {ScrollRequest::PageBack, 795},
        {ScrollRequest::PageForward, 1000}, {ScrollRequest::First, 0},        {ScrollRequest::Last, 1000},
        {ScrollRequest::None, 995},
    };
    for (const Case& c : cases) EXPECT_EQ(ScrollTarget(bar, c.request), c.want) << int(c.request);
    EXPECT_EQ(ScrollTarget(bar, ScrollRequest::Thumb, 17), 17);
    bar.position = 0;
    // Moves back from position 0 stop at 0 and never go negative.
    EXPECT_EQ(ScrollTarget(bar, ScrollRequest::LineBack), 0);
    EXPECT_EQ(ScrollTarget(bar, ScrollRequest::PageBack), 0);
}

TEST(PreviewView, EnlargingTheFrameKeepsTheSamePartVisibleAtALargerScale) {
    PreviewView view = FittedView();
    view.SetZoom(1.0f);
    view.ScrollTo(true, 300);
    view.ScrollTo(false, 200);
    ViewRect before = view.Source();
    // With the last argument true, doubling the frame doubles the scale, so about the same image
    // part fills it.
    view.ResizeFrame(808, 608, true);
    EXPECT_FLOAT_EQ(view.Scale(), 2.0f);
    EXPECT_NEAR(view.Source().w, before.w, 2);
    EXPECT_NEAR(view.Source().h, before.h, 2);
    EXPECT_NEAR(CentreX(view), before.x + before.w / 2.0, 1.0);
    EXPECT_NEAR(CentreY(view), before.y + before.h / 2.0, 1.0);
}

TEST(PreviewView, AFrameLargerThanAFittedImageFitsItAgain) {
    PreviewView view = FittedView();
    // With the scale kept, a wider frame would leave the image narrower than the frame. The view
    // fits again, showing all 1200 columns from column 0.
    view.ResizeFrame(604, 304, false);  // wider only, scale kept: the image would not fill it
    EXPECT_FLOAT_EQ(view.Scale(), view.MinScale());
    EXPECT_LE(view.Destination().w, 601);
    EXPECT_EQ(view.Source().x, 0);
    EXPECT_EQ(view.Source().w, 1200);
}

TEST(PreviewView, ZoomIconHalves) {
    EXPECT_EQ(ZoomIconPart(10, 2, 16, 16), 1);
    // Points with x at least y are the zoom-in half, including the diagonal, and points below it
    // are zoom-out. A point at x = 16 of a 16-wide icon or at x = -1 is outside and gives 0.
    EXPECT_EQ(ZoomIconPart(5, 5, 16, 16), 1) << "the diagonal zooms in";
    EXPECT_EQ(ZoomIconPart(2, 10, 16, 16), -1);
    EXPECT_EQ(ZoomIconPart(16, 3, 16, 16), 0);
    EXPECT_EQ(ZoomIconPart(-1, 3, 16, 16), 0);
}
