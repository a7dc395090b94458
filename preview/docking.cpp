/*
 * Geometry rules for the preview window against the main window, worked on plain rectangles with
 * nothing kept between calls. MeasureEdges yields the distances the snapping functions read:
 * DetectDockSide picks a side from them, and SnapMovedWindow and SnapSizedWindow turn them into a
 * snap for a move or for a size drag. FollowOffset carries a docked preview along with the main
 * window, and the rest clip, reposition or first place rectangles within the work area.
 */
#include "preview/docking.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Strict and two-sided: a gap or overlap of 7 pixels snaps, 8 does not.
bool Near(int d) { return std::abs(d) < kSnapDistance; }
// A distance of zero needs no snap, so it is excluded even though it counts as near.
bool NearButApart(int d) { return d != 0 && Near(d); }

// One dragged edge: first against the facing edge (docking), then, when
// docked anywhere, against the edge it lines up with.
void SnapEdge(int& edge, int d, int e, int dockSide, int& side) {
    // `side` is a reference, so docking here also lets the alignment below and any later edge in
    // the same drag align.
    if (NearButApart(d)) {
        edge += d;
        side = dockSide;
    }
    if (side != kNotDocked && NearButApart(e)) edge += e;
}

}  // namespace

EdgeDistances MeasureEdges(const Rect& R, const Rect& M) {
    EdgeDistances m;
    // Positive means R must move right or down to close the gap: R.right 100 and M.left 105 give
    // 5, docking R to M's left by moving it 5 pixels.
    m.d[kDockLeft] = M.left - R.right;
    m.d[kDockAbove] = M.top - R.bottom;
    m.d[kDockRight] = M.right - R.left;
    m.d[kDockBelow] = M.bottom - R.top;
    m.e[kDockLeft] = M.right - R.right;
    m.e[kDockAbove] = M.bottom - R.bottom;
    m.e[kDockRight] = M.left - R.left;
    m.e[kDockBelow] = M.top - R.top;
    return m;
}

int DetectDockSide(const Rect& R, const Rect& M) {
    EdgeDistances m = MeasureEdges(R, M);
    // The first near side wins, and touching (distance 0) counts, so an already docked preview
    // keeps its side.
    for (int side = kDockLeft; side <= kDockBelow; ++side) {
        if (Near(m.d[side])) return side;
    }
    return kNotDocked;
}

MoveSnap SnapMovedWindow(const Rect& R, const Rect& M) {
    EdgeDistances m = MeasureEdges(R, M);
    MoveSnap snap;
    snap.side = DetectDockSide(R, M);
    bool sideways = snap.side == kDockLeft || snap.side == kDockRight;
    if (sideways) snap.dx = m.d[snap.side];
    if (snap.side == kDockAbove || snap.side == kDockBelow) snap.dy = m.d[snap.side];
    if (sideways) {
        // Tops aligned, else bottoms.
        if (NearButApart(m.e[kDockBelow]))
            snap.dy = m.e[kDockBelow];
        else if (NearButApart(m.e[kDockAbove]))
            snap.dy = m.e[kDockAbove];
    } else if (snap.side != kNotDocked) {
        // Left edges aligned, else right edges.
        if (NearButApart(m.e[kDockRight]))
            snap.dx = m.e[kDockRight];
        else if (NearButApart(m.e[kDockLeft]))
            snap.dx = m.e[kDockLeft];
    }
    return snap;
}

// `side` comes in as the current dock and is passed through SnapEdge, so an edge dragged later can
// align against a dock an earlier one made.
int SnapSizedWindow(Rect& R, const Rect& M, int edges, int side, int minWidth, int minHeight) {
    EdgeDistances m = MeasureEdges(R, M);
    // The order of the table: top or bottom first, then left or right.
    if (edges & kEdgeTop) SnapEdge(R.top, m.d[kDockBelow], m.e[kDockBelow], kDockBelow, side);
    if (edges & kEdgeBottom) SnapEdge(R.bottom, m.d[kDockAbove], m.e[kDockAbove], kDockAbove, side);
    if (edges & kEdgeLeft) SnapEdge(R.left, m.d[kDockRight], m.e[kDockRight], kDockRight, side);
    if (edges & kEdgeRight) SnapEdge(R.right, m.d[kDockLeft], m.e[kDockLeft], kDockLeft, side);
    // The dragged edge yields: with minWidth 200 and a left-edge drag of R 50..150, left becomes
    // -50.
    if (R.Width() < minWidth) {
        if (edges & kEdgeLeft)
            R.left = R.right - minWidth;
        else
            R.right = R.left + minWidth;
    }
    if (R.Height() < minHeight) {
        if (edges & kEdgeTop)
            R.top = R.bottom - minHeight;
        else
            R.bottom = R.top + minHeight;
    }
    // Only a top-edge drag can push the top above the screen; the height is kept and the rectangle
    // moves down to y = 0.
    if ((edges & kEdgeTop) && R.top < 0) {
        R.bottom = R.Height();
        R.top = 0;
    }
    return side;
}

Offset FollowOffset(int side, const Rect& before, const Rect& after) {
    switch (side) {
        case kDockLeft:
        // Left or above follows the main window's top-left corner: a main window moved from left
        // 300 to 340 gives dx 40.
        case kDockAbove: return {after.left - before.left, after.top - before.top};
        case kDockRight: return {after.right - before.right, after.top - before.top};
        case kDockBelow: return {after.left - before.left, after.bottom - before.bottom};
        default: return {};
    }
}

Rect ClipToWorkArea(Rect r, const Rect& work, int minWidth, int minHeight) {
    r.left = std::max(r.left, work.left);
    r.right = std::min(r.right, work.right);
    r.top = std::max(r.top, work.top);
    r.bottom = std::min(r.bottom, work.bottom);
    // A rectangle wholly outside the work area clips to a negative width, which this also repairs.
    if (r.Width() < minWidth) {
        r.left = work.left;
        r.right = work.left + minWidth;
    }
    if (r.Height() < minHeight) {
        r.top = work.top;
        r.bottom = work.top + minHeight;
    }
    return r;
}

Rect KeepBesideMainWindow(const Rect& preview, const Rect& main, const Rect& work) {
    bool overlaps = preview.left < main.right && main.left < preview.right && preview.top < main.bottom &&
                    main.top < preview.bottom;
    if (!overlaps) return preview;
    int width = preview.Width(), height = preview.Height();
    // Main right 900, preview width 300, work right 1280: 1200 fits, so left is 900; otherwise
    // left of the main window, no further left than the work area.
    int left = main.right + width <= work.right ? main.right : std::max(work.left, main.left - width);
    int top = std::max(work.top, std::min(main.top, work.bottom - height));
    return {left, top, left + width, top + height};
}

bool TouchesWorkArea(const Rect& r, const Rect& work) {
    return r.left <= work.right && r.right >= work.left && r.top <= work.bottom && r.bottom >= work.top;
}

// The exact negation of TouchesWorkArea; an edge lying on the work area's border counts as
// touching.
bool LiesOutside(const Rect& r, const Rect& work) {
    return r.left > work.right || r.right < work.left || r.top > work.bottom || r.bottom < work.top;
}

FirstPlacement PlaceFirstTime(const Rect& work, int mainWidth, int mainHeight, int previewWidth) {
    // Work 0..1920 and main width 800 give x = 160, right edge at 960; clamped at 0, not at
    // work.left.
    int x = std::max(0, work.left + work.Width() / 2 - mainWidth);
    int y = work.top + work.Height() / 2 - mainHeight / 2;
    FirstPlacement p;
    p.main = {x, y, x + mainWidth, y + mainHeight};
    // Where the work area lacks room, the preview's right edge stops at it and the preview
    // overlaps the main window.
    int right = std::min(work.right, p.main.right + previewWidth);
    p.preview = {right - previewWidth, y, right, y + mainHeight};
    return p;
}
