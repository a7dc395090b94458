// Where the main window opens, how its controls follow its size, how it
// remembers its rectangle, and how it keeps the preview window with it.
#include <QAction>
#include <QApplication>
#include <QMoveEvent>
#include <QTimer>
#include <QWindow>
#include <QWheelEvent>

#include "editor/photo_edit_dlg.h"
#include "preview/docking.h"
#include "preview/preview_dlg.h"
#include "preview/preview_settings.h"
#include "res/control_names.h"
#include "res/resource.h"

namespace {

constexpr int kDockCheckDelayMs = 200;
constexpr int kDockCheckTries = 10;

platform::Rect ClientRect(const QWidget* w) {
    QRect r = w->geometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect ControlRect(const CLayoutManager& layout, int id) { return layout.GetControlRect(id); }

// A rectangle from its four edges, as the layout rules give them.
QRect Edges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }

int Right(const QRect& r) { return r.left() + r.width(); }
int Bottom(const QRect& r) { return r.top() + r.height(); }

}  // namespace

void CPhotoEditDlg::InitPlacementAndPreview() {
    m_templateSize = size();
    m_layout.Attach(this);
    AddLayoutRules();

    m_preview = std::make_unique<CPreviewDlg>(this);
    connect(m_preview.get(), &CPreviewDlg::commandRequested, this, &CPhotoEditDlg::OnPreviewCommand);
    connect(m_preview.get(), &CPreviewDlg::activationShared, this, &CPhotoEditDlg::SetLooksActive);
    m_preview->SetImage(nullptr);
    CreatePreviewCommands();
    PlaceWindows();
    m_prevRect = ClientRect(this);
}

// A rule holds the corners on its right and bottom edges too.
void CPhotoEditDlg::AddLayoutRules() {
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

void CPhotoEditDlg::PlaceWindows() {
    AppSettings& settings = CurrentSettings();
    platform::Rect work = platform::WorkArea(this);
    if (work.Width() <= 0 || work.Height() <= 0) {
        m_preview->InitDialog();  // both stay where the platform puts them
        return;
    }
    const SettingsRect& stored = settings.m_rcMain;
    if (stored.right - stored.left >= m_templateSize.width() && stored.bottom - stored.top >= m_templateSize.height() &&
        settings.m_rcPreview.IsSet()) {
        platform::Rect r = ClipToWorkArea({stored.left, stored.top, stored.right, stored.bottom}, work,
                                          m_templateSize.width(), m_templateSize.height());
        settings.m_rcMain = {r.left, r.top, r.right, r.bottom};
        setGeometry(r.left, r.top, r.Width(), r.Height());
        m_preview->InitDialog();  // places itself from its remembered rectangle
    } else {
        FirstPlacement p = PlaceFirstTime(work, m_templateSize.width(), m_templateSize.height(),
                                          m_preview->width());
        setGeometry(p.main.left, p.main.top, p.main.Width(), p.main.Height());
        m_preview->InitDialog();
        m_preview->setGeometry(p.preview.left, p.preview.top, p.preview.Width(), p.preview.Height());
    }
}

void CPhotoEditDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_preview && !m_preview->isVisible() && !m_bPreviewShown) {
        m_bPreviewShown = true;
        // The preview runs this window's keyboard commands too, as if it were part of it.
        for (QAction* action : findChildren<QAction*>()) {
            if (!action->shortcuts().isEmpty()) m_preview->addAction(action);
        }
        m_preview->show();
        // Once both windows stand where the window manager put them, the
        // preview learns whether it starts docked, and closes the gap that
        // the window frames, unknown before, may have left.
        CheckStartDocking(kDockCheckTries);
        if (auto* browse = FindControl<QWidget>(this, res::ID_BROWSE_FOLDER)) browse->setFocus();
    }
}

void CPhotoEditDlg::CheckStartDocking(int triesLeft) {
    QTimer::singleShot(kDockCheckDelayMs, this, [this, triesLeft] {
        // A slow window manager may not have framed both windows yet; their
        // frames decide the distance, so wait for them a little longer.
        auto framed = [](QWidget* w) {
            return w->windowHandle() && w->windowHandle()->isExposed() && w->frameGeometry() != w->geometry();
        };
        if ((!framed(this) || !framed(m_preview.get())) && triesLeft > 1) {
            CheckStartDocking(triesLeft - 1);
            return;
        }
        if (m_preview->GetDockSide(true) != kNotDocked) m_preview->SnapToMainWindow();
    });
}

void CPhotoEditDlg::CreatePreviewCommands() {
    struct Command {
        int id;
        QList<QKeySequence> keys;
    };
    const Command commands[] = {
        {res::ID_ZOOM_IN,
         {QKeySequence(Qt::ALT | Qt::Key_Equal), QKeySequence(Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Plus),
          QKeySequence(Qt::ALT | Qt::Key_Clear)}},
        {res::ID_ZOOM_OUT,
         {QKeySequence(Qt::ALT | Qt::Key_Minus), QKeySequence(Qt::AltModifier | Qt::KeypadModifier | Qt::Key_Minus),
          QKeySequence(Qt::CTRL | Qt::Key_Clear)}},
        {res::ID_PAN_LEFT, {QKeySequence(Qt::ALT | Qt::Key_Left)}},
        {res::ID_PAN_RIGHT, {QKeySequence(Qt::ALT | Qt::Key_Right)}},
        {res::ID_PAN_UP, {QKeySequence(Qt::ALT | Qt::Key_Up)}},
        {res::ID_PAN_DOWN, {QKeySequence(Qt::ALT | Qt::Key_Down)}},
    };
    for (const Command& c : commands) {
        auto* action = new QAction(this);
        SetResourceId(action, c.id);
        action->setShortcuts(c.keys);
        addAction(action);
        connect(action, &QAction::triggered, this, [this, id = c.id] { OnPreviewCommand(id); });
    }
}

void CPhotoEditDlg::OnPreviewCommand(int id) {
    switch (id) {
        case res::ID_ZOOM_IN: m_preview->ZoomIn(); break;
        case res::ID_ZOOM_OUT: m_preview->ZoomOut(); break;
        case res::ID_PAN_LEFT: m_preview->Pan(kPanLeft); break;
        case res::ID_PAN_RIGHT: m_preview->Pan(kPanRight); break;
        case res::ID_PAN_UP: m_preview->Pan(kPanUp); break;
        case res::ID_PAN_DOWN: m_preview->Pan(kPanDown); break;
        case res::ID_ROTATE_LEFT: RotateBy(270); break;
        case res::ID_ROTATE_RIGHT: RotateBy(90); break;
        case res::IDC_NEEDS_WORK: UpdateControls(); break;
        case res::ID_REVERT: OnRevert(); break;
        case res::ID_VIEW_EXIF_INFO: OnViewExifInfo(); break;
        default: break;  // Edit Externally comes with its dialog
    }
}

void CPhotoEditDlg::OnSizeChanged() {
    if (!m_preview) return;  // still being built
    m_layout.Resize(width(), height(), true);
    update();
    FollowWithPreview();
    if (!isMaximized()) RememberRect();
}

void CPhotoEditDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (!m_preview) return;
    FollowWithPreview();
    RememberRect();
}

void CPhotoEditDlg::FollowWithPreview() {
    platform::Rect now = ClientRect(this);
    int side = m_preview->GetDockSide(false);
    if (side != kNotDocked) {
        Offset o = FollowOffset(side, m_prevRect, now);
        m_preview->MoveBy(o.dx, o.dy);
    }
    m_prevRect = now;
}

void CPhotoEditDlg::RememberRect() {
    if (isMaximized() || !isVisible()) return;
    platform::Rect work = platform::WorkArea(this);
    platform::Rect r = ClientRect(this);
    if (work.Width() <= 0 || LiesOutside(r, work)) return;
    CurrentSettings().m_rcMain = {r.left, r.top, r.right, r.bottom};
}

void CPhotoEditDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Queued, so that the activation is complete before files are looked at.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        QMetaObject::invokeMethod(this, &CPhotoEditDlg::RecheckListedPhotos, Qt::QueuedConnection);
    if (!m_preview) return;
    if (event->type() == QEvent::ActivationChange) {
        SetLooksActive(isActiveWindow() || QApplication::activeWindow() == m_preview.get());
    } else if (event->type() == QEvent::EnabledChange) {
        m_preview->setEnabled(isEnabled());
    }
}

void CPhotoEditDlg::SetLooksActive(bool active) {
    // The window manager draws the captions; what follows the shared state
    // here is which window's tips show.
    m_bLooksActive = active;
}

void CPhotoEditDlg::wheelEvent(QWheelEvent* event) {
    if (m_preview) m_preview->Wheel(event->angleDelta().y());
    event->accept();
}
