// The preview's docking to the main window's edges, its remembered position
// and the activation it shares with the main window.
#include <QApplication>
#include <QCloseEvent>
#include <QMoveEvent>

#include "app/current_settings.h"
#include "platform/window_frame.h"
#include "preview/docking.h"
#include "preview/preview_dlg.h"

using platform::FrameRect;

namespace {

// A move the program asked for that has not arrived by then was changed by
// the window manager; later moves are the user's again.
constexpr int kProgramMoveMs = 1000;

SettingsRect ToSettings(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

int CPreviewDlg::GetDockSide(bool redetect) {
    if (!m_bInitialised) return kNotDocked;
    if (redetect && m_main) SetDockSide(DetectDockSide(FrameRect(this), FrameRect(m_main)));
    return m_nDockSide;
}

void CPreviewDlg::SetDockSide(int side) {
    if (side == m_nDockSide) return;
    m_nDockSide = side;
    setWindowTitle(side != kNotDocked ? kDockedCaption : kUndockedCaption);
}

void CPreviewDlg::MoveBy(int dx, int dy) {
    if (dx == 0 && dy == 0) return;
    // A window manager carries out moves a little later, and several may be
    // on their way while the main window is dragged: each one goes on from
    // where the one before will put the window, never from where it is now.
    platform::Rect frame = FrameRect(this);
    QPoint from = m_bMovedByProgram ? m_programTarget : QPoint(frame.left, frame.top);
    m_programTarget = from + QPoint(dx, dy);
    m_bMovedByProgram = true;
    m_programMove.start();
    platform::MoveFrameTo(this, m_programTarget.x(), m_programTarget.y());
}

void CPreviewDlg::SnapToMainWindow() {
    m_bMovedByProgram = false;
    SnapAfterMove();
}

void CPreviewDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    QueueGeometryCheck();
}

// A drag of the left or top edge arrives as a size change with the old
// position, then a move; the rectangle is looked at once both are in.
void CPreviewDlg::QueueGeometryCheck() {
    if (m_bGeometryCheckQueued) return;
    m_bGeometryCheckQueued = true;
    QMetaObject::invokeMethod(this, &CPreviewDlg::CheckGeometry, Qt::QueuedConnection);
}

// The window's own rectangle tells a move from a size change: unlike the
// outer one, it does not grow when the window manager frames the window.
void CPreviewDlg::CheckGeometry() {
    m_bGeometryCheckQueued = false;
    QRect before = m_lastClient;
    QRect now = geometry();
    m_lastClient = now;
    if (!m_bInitialised || m_bHoldDocking || !isVisible() || isMinimized() || isMaximized() || before == now) return;
    if (before.isNull() || before.size() == now.size()) {
        SnapAfterMove();
    } else {
        SnapAfterSizing(before, now);
        SavePosition();
    }
}

void CPreviewDlg::SnapAfterMove() {
    if (m_bMovedByProgram) {
        // Following the main window: already where it belongs.
        platform::Rect frame = FrameRect(this);
        if (QPoint(frame.left, frame.top) == m_programTarget || m_programMove.hasExpired(kProgramMoveMs))
            m_bMovedByProgram = false;
        SavePosition();
        return;
    }
    if (!m_main) return;
    platform::Rect frame = FrameRect(this);
    MoveSnap snap = SnapMovedWindow(frame, FrameRect(m_main));
    SetDockSide(snap.side);
    // The move brings another notification, which finds nothing left to snap.
    if (snap.dx != 0 || snap.dy != 0) platform::MoveFrameTo(this, frame.left + snap.dx, frame.top + snap.dy);
    SavePosition();
}

// The platform reports a size change only once it is made, so the dragged
// edges are found by comparing with the rectangle before, and the snapped
// rectangle is applied afterwards.
void CPreviewDlg::SnapAfterSizing(const QRect& before, const QRect& now) {
    if (!m_main) return;
    int edges = 0;
    bool leftMoved = now.left() != before.left(), rightMoved = now.right() != before.right();
    bool topMoved = now.top() != before.top(), bottomMoved = now.bottom() != before.bottom();
    if (leftMoved && !rightMoved) edges |= kEdgeLeft;
    if (rightMoved && !leftMoved) edges |= kEdgeRight;
    if (topMoved && !bottomMoved) edges |= kEdgeTop;
    if (bottomMoved && !topMoved) edges |= kEdgeBottom;
    if (edges == 0) return;
    QSize extra = platform::FrameExtra(this);
    platform::Rect frame = FrameRect(this);
    platform::Rect snapped = frame;
    int side = SnapSizedWindow(snapped, FrameRect(m_main), edges, m_nDockSide, m_minSize.width() + extra.width(),
                               m_minSize.height() + extra.height());
    SetDockSide(side);
    if (snapped.left != frame.left || snapped.top != frame.top || snapped.right != frame.right ||
        snapped.bottom != frame.bottom) {
        setGeometry(now.adjusted(snapped.left - frame.left, snapped.top - frame.top, snapped.right - frame.right,
                                 snapped.bottom - frame.bottom));
    }
}

void CPreviewDlg::SavePosition() {
    if (!m_bInitialised || m_bHoldDocking || isMaximized() || !isVisible()) return;
    platform::Rect work = platform::WorkArea(this);
    if (work.Width() <= 0 || work.Height() <= 0) return;
    platform::Rect r = FrameRect(this);
    if (TouchesWorkArea(r, work)) CurrentSettings().m_rcPreview = ToSettings(r);
}

void CPreviewDlg::RestorePosition() {
    const SettingsRect& stored = m_storedRect;
    QSize minimum = m_minSize + platform::FrameExtra(this);
    platform::Rect work = platform::WorkArea(this);
    if (stored.right - stored.left < minimum.width() || stored.bottom - stored.top < minimum.height()) return;
    if (work.Width() <= 0 || work.Height() <= 0) return;
    platform::Rect r = ClipToWorkArea({stored.left, stored.top, stored.right, stored.bottom}, work,
                                      minimum.width(), minimum.height());
    if (m_main) r = KeepBesideMainWindow(r, FrameRect(m_main), work);
    CurrentSettings().m_rcPreview = ToSettings(r);
    platform::SetFrameRect(this, r);
}

void CPreviewDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        bool active = isActiveWindow();
        m_bCaptionActive = active;
        // Deactivated in favour of the main window: both still count as active.
        emit activationShared(active || QApplication::activeWindow() == m_main);
    } else if (event->type() == QEvent::WindowStateChange && isMinimized() && m_main) {
        // Minimising the preview minimises the program: the main window goes,
        // and takes this one along once this minimising is over.
        setWindowState(windowState() & ~Qt::WindowMinimized);
        QMetaObject::invokeMethod(m_main, &QWidget::showMinimized, Qt::QueuedConnection);
    }
}
