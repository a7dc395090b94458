#include "editor/window_placement.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include "app/current_settings.h"
#include "platform/window_frame.h"
#include "preview/docking.h"
#include "preview/preview_dlg.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

constexpr int kDockCheckDelayMs = 100;
constexpr int kDockCheckTries = 20;
constexpr int kRefocusDelayMs = 50;

QRect ControlRect(const CLayoutManager& layout, int id) { return layout.GetControlRect(id); }

// A rectangle from its four edges, as the layout rules give them.
QRect Edges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }

int Right(const QRect& r) { return r.left() + r.width(); }
int Bottom(const QRect& r) { return r.top() + r.height(); }

}  // namespace

CWindowPlacement::CWindowPlacement(QWidget& window) : m_window(window) {}

void CWindowPlacement::LayOutControls() {
    m_templateSize = m_window.size();
    m_layout.Attach(&m_window);
    AddLayoutRules();
}

void CWindowPlacement::Place(CPreviewDlg& preview) {
    m_preview = &preview;
    PlaceWindows();
    m_prevRect = platform::FrameRect(&m_window);
}

// A rule holds the corners on its right and bottom edges too.
void CWindowPlacement::AddLayoutRules() {
    QRect browse = ControlRect(m_layout, res::ID_BROWSE_FOLDER);
    QRect next = ControlRect(m_layout, res::ID_NEXT_PHOTO);
    QRect captionBox = ControlRect(m_layout, res::IDC_CAPTION_ON);
    QRect caption = ControlRect(m_layout, res::IDC_CAPTION);
    QRect fileName = ControlRect(m_layout, res::IDC_FILE_NAME);
    QRect grade = ControlRect(m_layout, res::IDC_GRADE);
    QRect sequenceBox = ControlRect(m_layout, res::IDC_SEQUENCE_ON);
    QRect sequence = ControlRect(m_layout, res::IDC_SEQUENCE);
    QRect revert = ControlRect(m_layout, res::ID_REVERT);
    int browseRight = Right(browse);
    // The list and everything down to the "Caption:" box share three quarters of the extra height ...
    m_layout.AddRule(Edges(0, Bottom(next) + 10, browseRight, Bottom(captionBox) + 1), 0.0f, 0.75f);
    // ... the Caption field's bottom and everything below it take all of it.
    m_layout.AddRule(Edges(0, Bottom(captionBox) + 2, browseRight, Bottom(caption) + 5000), 0.0f, 1.0f);
    // The right-hand column and the fields' right edges follow the right edge.
    m_layout.AddRule(Edges(browse.left() - 20, browse.top(), browseRight, Bottom(fileName)), 1.0f, 0.0f);
    // Between Grade and Sequence number: half the extra width.
    m_layout.AddRule(Edges(Right(grade) - 10, std::min(sequenceBox.top(), sequence.top()), sequence.left() + 10,
                           std::max(Bottom(sequenceBox), Bottom(sequence))),
                     0.5f, 0.0f);
    m_layout.AddRule(Edges(revert.left(), revert.top(), Right(revert), Bottom(revert)), 1.0f, 0.0f);
    // The status line between Save and Revert takes the width they leave.
    QRect status = ControlRect(m_layout, res::IDC_STATUS_LINE);
    m_layout.AddRule(Edges(Right(status) - 1, status.top(), Right(status) + 1, Bottom(status)), 1.0f, 0.0f);
}

void CWindowPlacement::PlaceWindows() {
    m_storedMain = CurrentSettings().m_rcMain;
    m_preview->HoldDocking(true);
    ApplyPlacement(true);
}

// The rectangles are the windows' outer ones, title bars included, but the
// frames are known only once the window manager has put them on: the windows
// are placed as they are created, and again once both are framed.
void CWindowPlacement::ApplyPlacement(bool creating) {
    AppSettings& settings = CurrentSettings();
    platform::Rect work = platform::WorkArea(&m_window);
    if (work.Width() <= 0 || work.Height() <= 0) {
        if (creating) m_preview->InitDialog();  // both stay where the platform puts them
        return;
    }
    QSize outer = m_templateSize + platform::FrameExtra(&m_window);
    const SettingsRect& stored = m_storedMain;
    if (stored.right - stored.left >= outer.width() && stored.bottom - stored.top >= outer.height() &&
        settings.m_rcPreview.IsSet()) {
        platform::Rect r = ClipToWorkArea({stored.left, stored.top, stored.right, stored.bottom}, work,
                                          outer.width(), outer.height());
        settings.m_rcMain = {r.left, r.top, r.right, r.bottom};
        platform::SetFrameRect(&m_window, r);
        // The preview places itself from its remembered rectangle.
        if (creating) m_preview->InitDialog();
        else m_preview->RestorePosition();
    } else {
        if (creating) m_preview->InitDialog();
        int previewWidth = m_preview->MinimumSize().width() + platform::FrameExtra(m_preview).width();
        FirstPlacement p = PlaceFirstTime(work, outer.width(), outer.height(), previewWidth);
        platform::SetFrameRect(&m_window, p.main);
        platform::SetFrameRect(m_preview, p.preview);
    }
}

void CWindowPlacement::OnShow() {
    if (m_preview && !m_preview->isVisible() && !m_bPreviewShown) {
        m_bPreviewShown = true;
        // The preview runs the main window's keyboard commands too, as if it were part of it.
        for (QAction* action : m_window.findChildren<QAction*>()) {
            if (!action->shortcuts().isEmpty()) m_preview->addAction(action);
        }
        m_preview->show();
        // Once both windows stand where the window manager put them, the
        // preview learns whether it starts docked, and closes the gap that
        // the window frames, unknown before, may have left.
        CheckStartDocking(kDockCheckTries);
        if (auto* browse = FindControl<QWidget>(&m_window, res::ID_BROWSE_FOLDER)) browse->setFocus();
    }
}

void CWindowPlacement::CheckStartDocking(int triesLeft) {
    QTimer::singleShot(kDockCheckDelayMs, this, [this, triesLeft] {
        // A slow window manager may not have framed both windows yet; their
        // frames decide the placement and the distances, so wait for them a
        // little longer (without a window manager they never come).
        bool framed = platform::IsFramed(&m_window) && platform::IsFramed(m_preview);
        if (!framed && triesLeft > 1) {
            CheckStartDocking(triesLeft - 1);
            return;
        }
        ApplyPlacement(false);
        // The window manager carries the corrected rectangles out a moment later.
        QTimer::singleShot(kDockCheckDelayMs, this, &CWindowPlacement::FinishPlacement);
    });
}

void CWindowPlacement::FinishPlacement() {
    m_bPlacing = false;
    m_prevRect = platform::FrameRect(&m_window);
    m_preview->HoldDocking(false);
    if (m_preview->GetDockSide(true) != kNotDocked) m_preview->SnapToMainWindow();
    else m_preview->SavePosition();
    RememberRect();
}

void CWindowPlacement::OnSizeChanged() {
    if (!m_preview) return;  // still being built
    m_layout.Resize(m_window.width(), m_window.height(), true);
    m_window.update();
    QueueFollow();
}

void CWindowPlacement::OnMove() {
    if (!m_preview) return;
    QueueFollow();
}

// A drag of the left or top edge arrives as a size change with the old
// position, then a move: the preview follows once both are in.
void CWindowPlacement::QueueFollow() {
    if (m_bFollowQueued) return;
    m_bFollowQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bFollowQueued = false;
            FollowWithPreview();
            RememberRect();
        },
        Qt::QueuedConnection);
}

void CWindowPlacement::FollowWithPreview() {
    platform::Rect now = platform::FrameRect(&m_window);
    int side = m_bPlacing || m_window.isMinimized() ? kNotDocked : m_preview->GetDockSide(false);
    if (side != kNotDocked) {
        Offset o = FollowOffset(side, m_prevRect, now);
        m_preview->MoveBy(o.dx, o.dy);
    }
    m_prevRect = now;
}

void CWindowPlacement::RememberRect() {
    if (m_bPlacing || m_window.isMaximized() || m_window.isMinimized() || !m_window.isVisible()) return;
    platform::Rect work = platform::WorkArea(&m_window);
    platform::Rect r = platform::FrameRect(&m_window);
    if (work.Width() <= 0 || LiesOutside(r, work)) return;
    CurrentSettings().m_rcMain = {r.left, r.top, r.right, r.bottom};
}

void CWindowPlacement::OnChange(QEvent* event) {
    if (!m_preview) return;
    if (event->type() == QEvent::ActivationChange) {
        bool active = m_window.isActiveWindow();
        // Brought forward from elsewhere: the preview comes up too, just behind the main window.
        if (active && !m_preview->CaptionActive() && m_preview->isVisible())
            platform::StackBehind(m_preview, &m_window);
        emit looksActive(active || QApplication::activeWindow() == m_preview);
    } else if (event->type() == QEvent::EnabledChange) {
        m_preview->setEnabled(m_window.isEnabled());
    } else if (event->type() == QEvent::WindowStateChange) {
        FollowMinimising();
    }
}

// Both windows are one program to the user: the preview goes when the main
// window is minimised and comes back with it.
void CWindowPlacement::FollowMinimising() {
    if (m_window.isMinimized()) {
        if (!m_preview->isVisible()) return;
        m_bPreviewHiddenWithWindow = true;
        m_preview->hide();
    } else if (m_bPreviewHiddenWithWindow) {
        m_bPreviewHiddenWithWindow = false;
        m_preview->show();
        platform::StackBehind(m_preview, &m_window);
        // The window manager gives the newly shown preview the focus; it
        // belongs to the window the user brought back.
        QTimer::singleShot(kRefocusDelayMs, this, [this] {
            if (QApplication::activeWindow() == m_preview) m_window.activateWindow();
        });
    }
}

void CWindowPlacement::OnWheel(QWheelEvent* event) {
    if (m_preview) m_preview->Wheel(event->angleDelta().y());
    event->accept();
}
