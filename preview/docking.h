#pragma once
// Where the preview stands against the main window: the edge distances, the
// snapping of a moved or sized preview, the main window's displacement it
// follows, and the clipping of remembered rectangles to the work area.
// Rectangles are in screen pixels, right and bottom exclusive.
#include "platform/desktop.h"

using platform::Rect;

enum DockSide { kNotDocked = 0, kDockLeft = 1, kDockAbove = 2, kDockRight = 3, kDockBelow = 4 };

inline constexpr int kSnapDistance = 8;

// d[side]: how far the edge of R facing that side of M is from it; e[side]:
// the distance between the two edges that get aligned once docked there
// (index 0 unused). R is the preview, M the main window.
struct EdgeDistances {
    int d[5] = {};
    int e[5] = {};
};
EdgeDistances MeasureEdges(const Rect& R, const Rect& M);

// The side within snapping distance, by the order left, above, right, below.
int DetectDockSide(const Rect& R, const Rect& M);

struct MoveSnap {
    int dx = 0, dy = 0;
    int side = kNotDocked;
};
// The preview was moved to R: how far to move it to snap, and the new side.
MoveSnap SnapMovedWindow(const Rect& R, const Rect& M);

// Edges the user drags while sizing, as bits.
enum SizingEdges { kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8 };
// Snaps the dragged edges of the proposed rectangle R in place, keeps the
// minimum size, and returns the new dock side (starting from `side`).
int SnapSizedWindow(Rect& R, const Rect& M, int edges, int side, int minWidth, int minHeight);

struct Offset {
    int dx = 0, dy = 0;
};
// How a preview docked at `side` moves when the main window goes from
// `before` to `after`: with the corner of the main window on its side.
Offset FollowOffset(int side, const Rect& before, const Rect& after);

// A remembered rectangle pulled inside the work area; when that makes it
// narrower (lower) than the minimum, it starts at the work area's left (top)
// edge with the minimum width (height).
Rect ClipToWorkArea(Rect r, const Rect& work, int minWidth, int minHeight);

// A remembered preview rectangle that, pulled into the work area, lies over
// the main window would be stacked behind it out of reach: it moves beside the
// main window, right of it where the work area has room, else left of it, its
// top level with the main window's (as far as the work area allows).
Rect KeepBesideMainWindow(const Rect& preview, const Rect& main, const Rect& work);

bool TouchesWorkArea(const Rect& r, const Rect& work);
bool LiesOutside(const Rect& r, const Rect& work);

// The main window's first-start rectangle: its right edge at the middle of
// the work area, centred vertically, at its template size; and the preview's
// beside it, as wide as created and as high as the main window.
struct FirstPlacement {
    Rect main;
    Rect preview;
};
FirstPlacement PlaceFirstTime(const Rect& work, int mainWidth, int mainHeight, int previewWidth);
