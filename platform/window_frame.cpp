#include "platform/window_frame.h"

#include <QWidget>
#include <QWindow>

namespace platform {

Rect FrameRect(const QWidget* window) {
    QRect r = window->frameGeometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QSize FrameExtra(const QWidget* window) { return window->frameGeometry().size() - window->geometry().size(); }

bool IsFramed(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle && handle->isExposed() && window->frameGeometry() != window->geometry();
}

void SetFrameRect(QWidget* window, const Rect& r) {
    QSize extra = FrameExtra(window);
    window->resize(r.Width() - extra.width(), r.Height() - extra.height());
    MoveFrameTo(window, r.left, r.top);
}

void MoveFrameTo(QWidget* window, int x, int y) {
    // move() places the frame, but reckons with the frame as last measured:
    // measure it afresh, as the window manager may have framed the window since.
    window->frameGeometry();
    window->move(x, y);
}

void StackBehind(QWidget* window, QWidget* front) {
    // Raising does not activate: first the one behind, then the one in front.
    window->raise();
    front->raise();
}

}  // namespace platform
