// The preview's docking to the main window's edges, its remembered position
// and the activation it shares with the main window.
#include <QApplication>
#include <QCloseEvent>
#include <QMoveEvent>

#include "preview/docking.h"
#include "preview/preview_dlg.h"
#include "preview/preview_settings.h"

namespace {

platform::Rect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

SettingsRect ToSettings(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// The window manager's frame around a window: extra width and height.
QSize FrameExtra(const QWidget* window) { return window->frameGeometry().size() - window->geometry().size(); }

}  // namespace

platform::Rect CPreviewDlg::WindowRect(const QWidget* window) { return FromQRect(window->frameGeometry()); }

int CPreviewDlg::GetDockSide(bool redetect) {
    if (!m_bInitialised) return kNotDocked;
    if (redetect && m_main) SetDockSide(DetectDockSide(WindowRect(this), WindowRect(m_main)));
    return m_nDockSide;
}

void CPreviewDlg::SetDockSide(int side) {
    if (side == m_nDockSide) return;
    m_nDockSide = side;
    setWindowTitle(side != kNotDocked ? kDockedCaption : kUndockedCaption);
}

void CPreviewDlg::MoveBy(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    m_bMovedByProgram = true;
    setGeometry(geometry().translated(dx, dy));
}

void CPreviewDlg::SnapToMainWindow() {
    m_bMovedByProgram = false;
    SnapAfterMove();
}

void CPreviewDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    platform::Rect now = WindowRect(this);
    // Dragging the left or top edge moves the window too; the size
    // notification that comes with it snaps just the dragged edges.
    bool sizing = m_lastRect.Width() > 0 &&
                  (now.Width() != m_lastRect.Width() || now.Height() != m_lastRect.Height());
    if (sizing) return;
    if (m_bInitialised && isVisible()) SnapAfterMove();
    m_lastRect = WindowRect(this);
}

void CPreviewDlg::SnapAfterMove() {
    if (m_bMovedByProgram) {
        // Following the main window: already where it belongs.
        m_bMovedByProgram = false;
        SavePosition();
        return;
    }
    if (!m_main) return;
    MoveSnap snap = SnapMovedWindow(WindowRect(this), WindowRect(m_main));
    SetDockSide(snap.side);
    // The move brings another notification, which finds nothing left to snap.
    if (snap.dx != 0 || snap.dy != 0) setGeometry(geometry().translated(snap.dx, snap.dy));
    SavePosition();
}

// The platform reports a size change only once it is made, so the dragged
// edges are found by comparing with the rectangle before, and the snapped
// rectangle is applied afterwards.
void CPreviewDlg::SnapAfterSizing(const platform::Rect& before) {
    platform::Rect now = WindowRect(this);
    m_lastRect = now;
    if (!m_main || !isVisible() || before.Width() <= 0) return;
    int edges = 0;
    if (now.left != before.left && now.right == before.right) edges |= kEdgeLeft;
    if (now.right != before.right && now.left == before.left) edges |= kEdgeRight;
    if (now.top != before.top && now.bottom == before.bottom) edges |= kEdgeTop;
    if (now.bottom != before.bottom && now.top == before.top) edges |= kEdgeBottom;
    if (edges == 0) return;
    QSize extra = FrameExtra(this);
    platform::Rect snapped = now;
    int side = SnapSizedWindow(snapped, WindowRect(m_main), edges, m_nDockSide, m_minSize.width() + extra.width(),
                               m_minSize.height() + extra.height());
    SetDockSide(side);
    if (snapped.left != now.left || snapped.top != now.top || snapped.right != now.right ||
        snapped.bottom != now.bottom) {
        QRect client = geometry();
        setGeometry(client.adjusted(snapped.left - now.left, snapped.top - now.top, snapped.right - now.right,
                                    snapped.bottom - now.bottom));
    }
}

void CPreviewDlg::SavePosition() {
    if (!m_bInitialised || isMaximized() || !isVisible()) return;
    platform::Rect work = platform::WorkArea(this);
    if (work.Width() <= 0 || work.Height() <= 0) return;
    platform::Rect r = FromQRect(geometry());
    if (TouchesWorkArea(r, work)) CurrentSettings().m_rcPreview = ToSettings(r);
}

void CPreviewDlg::RestorePosition() {
    const SettingsRect& stored = CurrentSettings().m_rcPreview;
    platform::Rect work = platform::WorkArea(this);
    if (stored.right - stored.left < m_minSize.width() || stored.bottom - stored.top < m_minSize.height()) return;
    if (work.Width() <= 0 || work.Height() <= 0) return;
    platform::Rect r = ClipToWorkArea({stored.left, stored.top, stored.right, stored.bottom}, work,
                                      m_minSize.width(), m_minSize.height());
    CurrentSettings().m_rcPreview = ToSettings(r);
    setGeometry(r.left, r.top, r.Width(), r.Height());
}

void CPreviewDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        bool active = isActiveWindow();
        m_bCaptionActive = active;
        // Deactivated in favour of the main window: both still count as active.
        emit activationShared(active || QApplication::activeWindow() == m_main);
    } else if (event->type() == QEvent::WindowStateChange && isMinimized() && m_main) {
        // Minimising the preview minimises the program: the main window goes, this one follows it.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        m_main->showMinimized();
    }
}
