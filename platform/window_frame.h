#pragma once
// Top-level windows as the user sees them: with the frame and title bar the
// window manager puts round them. Placement, docking and the remembered
// rectangles all work with these outer rectangles.
#include <QSize>

#include "platform/desktop.h"

class QWidget;

namespace platform {

// The outer rectangle in screen pixels; the window's own until it is framed.
Rect FrameRect(const QWidget* window);
// What the frame adds to the window's own width and height (nothing before framing).
QSize FrameExtra(const QWidget* window);
// Whether the window manager has framed the shown window yet.
bool IsFramed(const QWidget* window);

// Puts the outer rectangle at r. Before framing the frame's size is not known:
// the window's own area takes r's size then, and a call once it is framed
// makes the outer rectangle r.
void SetFrameRect(QWidget* window, const Rect& r);
// Moves the outer top-left corner to (x, y), keeping the size.
void MoveFrameTo(QWidget* window, int x, int y);

// Puts `window` directly behind `front` in the stacking order, activating neither.
void StackBehind(QWidget* window, QWidget* front);

}  // namespace platform
