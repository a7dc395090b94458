/*
 * Checks the free functions that place the preview window against the main window kMain. They
 * measure edge distances, snap a moved or resized preview when it comes within 7 pixels, and move
 * a docked preview along with the main window. They also pull remembered rectangles back into the
 * work area and lay out both windows on first start. Rectangles are left, top, right, bottom.
 */
#include <gtest/gtest.h>

#include "preview/docking.h"

namespace {

bool Same(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// 400 wide and 450 high, the main window used by every test here.
const Rect kMain{400, 100, 800, 550};

}  // namespace

TEST(Docking, EdgeDistances) {
    // The results fit these sums: 5 = 400 - 395, -460 = 100 - 560, 700 = 800 - 100 and 420 = 550 -
    // 130. For e they fit 405 = 800 - 395, -10 = 550 - 560, 300 = 400 - 100 and -30 = 100 - 130.
    EdgeDistances m = MeasureEdges({100, 130, 395, 560}, kMain);
    EXPECT_EQ(m.d[kDockLeft], 5);
    EXPECT_EQ(m.d[kDockAbove], -460);
    EXPECT_EQ(m.d[kDockRight], 700);
    EXPECT_EQ(m.d[kDockBelow], 420);
    EXPECT_EQ(m.e[kDockLeft], 405);
    EXPECT_EQ(m.e[kDockAbove], -10);
    EXPECT_EQ(m.e[kDockRight], 300);
    EXPECT_EQ(m.e[kDockBelow], -30);
}

TEST(Docking, AMovedPreviewSnapsWithinSevenPixels) {
    struct Case {
        const char* name;
        Rect preview;
        int side, dx, dy;
    } cases[] = {
        {"right edge 7 left of the main window's left edge", {100, 300, 393, 700}, kDockLeft, 7, 0},
        {"8 away stays undocked", {100, 300, 392, 700}, kNotDocked, 0, 0},
        {"overlapping by 7 at the right", {793, 300, 1000, 700}, kDockRight, 7, 0},
        {"tops aligned when close", {805, 95, 1000, 500}, kDockRight, -5, 5},
        {"else bottoms aligned", {805, 150, 1000, 553}, kDockRight, -5, -3},
        {"above, left edges aligned", {406, 0, 700, 96}, kDockAbove, -6, 4},
        {"below, right edges aligned", {500, 551, 797, 700}, kDockBelow, 3, -1},
        {"level with the right edge, however far below", {800, 900, 900, 1000}, kDockRight, 0, 0},
    };
    for (const Case& c : cases) {
        MoveSnap snap = SnapMovedWindow(c.preview, kMain);
        EXPECT_EQ(snap.side, c.side) << c.name;
        EXPECT_EQ(snap.dx, c.dx) << c.name;
        EXPECT_EQ(snap.dy, c.dy) << c.name;
        // DetectDockSide must agree with the side that SnapMovedWindow chose in every case.
        EXPECT_EQ(DetectDockSide(c.preview, kMain), c.side) << c.name;
    }
}

TEST(Docking, SizingSnapsTheDraggedEdgesAndKeepsTheMinimumSize) {
    Rect r{450, 556, 700, 800};  // top edge 6 below the main window's bottom
    // The 6-pixel gap closes by moving only the dragged top edge. The bottom stays at 800 and the
    // window grows.
    EXPECT_EQ(SnapSizedWindow(r, kMain, kEdgeTop, kNotDocked, 100, 100), kDockBelow);
    EXPECT_TRUE(Same(r, {450, 550, 700, 800}));

    r = {450, 556, 797, 800};  // and the right edge 3 short of the main window's right edge
    EXPECT_EQ(SnapSizedWindow(r, kMain, kEdgeTop | kEdgeRight, kNotDocked, 100, 100), kDockBelow);
    EXPECT_TRUE(Same(r, {450, 550, 800, 800}));

    r = {450, 556, 797, 800};  // the right edge alone aligns only once docked
    // While not docked, the right edge alone is outside every side's snap, so the rectangle is
    // left exactly as it was.
    EXPECT_EQ(SnapSizedWindow(r, kMain, kEdgeRight, kNotDocked, 100, 100), kNotDocked);
    EXPECT_TRUE(Same(r, {450, 556, 797, 800}));

    r = {900, 100, 950, 600};  // dragged left edge left a window narrower than the minimum
    // The fifth argument acts as the minimum width here. 50 wide becomes 200 by moving the dragged
    // left edge, while the right stays at 950.
    SnapSizedWindow(r, kMain, kEdgeLeft, kNotDocked, 200, 100);
    EXPECT_TRUE(Same(r, {750, 100, 950, 600}));

    r = {900, -40, 1200, 600};  // dragged over the top of the screen
    // Above the screen the window is shifted down 40 rather than cut, so its 640 height is kept.
    SnapSizedWindow(r, kMain, kEdgeTop, kNotDocked, 200, 100);
    EXPECT_TRUE(Same(r, {900, 0, 1200, 640}));
}

TEST(Docking, TheDockedPreviewFollowsTheMainWindowsCornerOnItsSide) {
    Rect before = kMain, after{410, 90, 850, 600};  // moved and grown to the right and down
    struct Case {
        int side, dx, dy;
    } cases[] = {
        {kDockLeft, 10, -10}, {kDockAbove, 10, -10}, {kDockRight, 50, -10}, {kDockBelow, 10, 50}, {kNotDocked, 0, 0},
    };
    for (const Case& c : cases) {
        Offset o = FollowOffset(c.side, before, after);
        EXPECT_EQ(o.dx, c.dx) << c.side;
        EXPECT_EQ(o.dy, c.dy) << c.side;
    }
}

TEST(Docking, RememberedRectanglesArePulledIntoTheWorkArea) {
    Rect work{0, 0, 1024, 738};
    // Overhanging sides are cut, not shifted: the top -20 becomes 0 and the right 1300 becomes
    // 1024.
    EXPECT_TRUE(Same(ClipToWorkArea({900, -20, 1300, 500}, work, 100, 100), {900, 0, 1024, 500}));
    // Cut to 980..1024 x 600..738 it would be 44 x 138, under the 100 x 200 minimum. It is then
    // placed at that minimum size in the work area's top-left corner.
    EXPECT_TRUE(Same(ClipToWorkArea({980, 600, 1300, 900}, work, 100, 200), {0, 0, 100, 200}))
        << "too narrow and too low once clipped: from the work area's corner";
    // Touching counts as inside: a left edge equal to the work area's right, 1024, touches it, and
    // 1025 does not.
    EXPECT_TRUE(TouchesWorkArea({1024, 10, 1100, 50}, work));
    EXPECT_FALSE(TouchesWorkArea({1025, 10, 1100, 50}, work));
    EXPECT_TRUE(LiesOutside({-300, -300, -1, 100}, work));
    EXPECT_FALSE(LiesOutside({-300, -300, 0, 100}, work));
}

TEST(Docking, ARememberedPreviewOverTheMainWindowMovesBesideIt) {
    Rect work{0, 0, 1024, 738};
    const struct {
        Rect preview;
        Rect want;
        const char* what;
    } cases[] = {
        {{850, 300, 1000, 500}, {850, 300, 1000, 500}, "clear of the main window: kept"},
        {{500, 300, 650, 500}, {800, 100, 950, 300}, "over it: to its right, tops level"},
        {{500, 300, 800, 500}, {100, 100, 400, 300}, "no room on the right: to its left"},
        {{700, 30, 850, 730}, {800, 38, 950, 738}, "tall: its bottom stays in the work area"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Same(KeepBesideMainWindow(c.preview, kMain, work), c.want)) << c.what;
}

TEST(Docking, FirstStartOnA1024By738WorkArea) {
    FirstPlacement p = PlaceFirstTime({0, 0, 1024, 738}, 400, 450, 350);
    // The main window's right edge is the work area's middle, 512, and it is centred vertically at
    // (738 - 450) / 2 = 144. The preview takes the main window's height and starts at its right
    // edge.
    EXPECT_TRUE(Same(p.main, {112, 144, 512, 594}));
    EXPECT_TRUE(Same(p.preview, {512, 144, 862, 594}));
    // Too little room on the right: the preview stops at the work area's edge.
    p = PlaceFirstTime({0, 0, 1024, 738}, 100, 450, 600);
    EXPECT_EQ(p.preview.right, 1024);
    // 600 wide from 512 would end at 1112. The preview keeps its width and moves back so it ends
    // at 1024.
    EXPECT_EQ(p.preview.Width(), 600);
}
