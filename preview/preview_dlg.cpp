/*
 * Runs the preview window: it builds its controls at dialog-unit positions and, in InitDialog,
 * records the template layout. On each resize, LayOutFrame stretches the picture frame and keeps
 * the scroll bars and zoom icon at fixed distances from the bottom-right corner, while the layout
 * manager moves the Photo Info group and the buttons below it. m_view holds zoom and scroll state;
 * every change that moves it repaints the frame and resets the scroll bars. Buttons and keys reach
 * the main window as commandRequested with a resource id.
 */
#include "preview/preview_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>

#include "app/current_settings.h"
#include "preview/preview_frame.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

namespace {

// The zoom control: a square cut along its diagonal, plus in the upper-right
// half, minus in the lower-left one.
QPixmap ZoomIconPixmap(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts a one-pixel pen on pixel centres, so the square's outline is drawn
    // crisp rather than smeared over two pixels.
    QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(QColor(236, 236, 236));
    p.drawPolygon(QPolygonF({r.topLeft(), r.topRight(), r.bottomRight()}));
    p.setBrush(QColor(208, 208, 208));
    p.drawPolygon(QPolygonF({r.topLeft(), r.bottomLeft(), r.bottomRight()}));
    double w = r.width(), h = r.height(), arm = w / 8;
    QPointF plus(r.left() + w * 0.7, r.top() + h * 0.3), minus(r.left() + w * 0.3, r.top() + h * 0.7);
    // The stroke grows with the icon: at a width of 24, r is 23 wide, arm is about 2.9 and the pen
    // about 1.9.
    p.setPen(QPen(Qt::black, std::max(1.0, w / 12)));
    p.drawLine(plus - QPointF(arm, 0), plus + QPointF(arm, 0));
    p.drawLine(plus - QPointF(0, arm), plus + QPointF(0, arm));
    p.drawLine(minus - QPointF(arm, 0), minus + QPointF(arm, 0));
    return pixmap;
}

}  // namespace

CPreviewDlg::CPreviewDlg(QWidget* main) : QDialog(main), m_main(main) {
    SetResourceId(this, res::IDD_PREVIEW);
    // A top-level window with its own title, minimise and maximise buttons, though it is parented
    // to the main window.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(kUndockedCaption);
    // Tips show while the window is inactive too, as the main window is usually the active one.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    CreateControls();
}

CPreviewDlg::~CPreviewDlg() { m_layout.Release(); }

void CPreviewDlg::CreateControls() {
    DialogUnits du(this);
    auto place = [&](QWidget* w, int id, int x, int y, int width, int height) {
        // InitDialog later looks up controls by these ids through the layout manager.
        SetResourceId(w, id);
        w->setGeometry(du.Rect(x, y, width, height));
    };
    m_frame = new CPreviewFrame(m_view, this);
    place(m_frame, res::IDC_PREVIEW_FRAME, 7, 7, 170, 104);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    place(m_vbar, res::IDC_PREVIEW_VSCROLL, 178, 7, 11, 104);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    place(m_hbar, res::IDC_PREVIEW_HSCROLL, 7, 112, 170, 11);
    m_zoomIcon = new QLabel(this);
    place(m_zoomIcon, res::IDC_ZOOM, 178, 112, 11, 11);
    m_zoomIcon->setPixmap(ZoomIconPixmap(m_zoomIcon->size()));
    m_zoomIcon->installEventFilter(this);

    place(new QGroupBox(tr("Photo Info"), this), res::IDC_PHOTO_INFO, 7, 127, 182, 46);
    const struct {
        int labelId;
        const char* label;
        int textId;
        int y;
    } infoRows[] = {
        {res::IDC_DATE_LABEL, "Created:", res::IDC_DATE, 138},
        {res::IDC_PIXELS_LABEL, "Pixels:", res::IDC_PIXELS, 149},
        {res::IDC_SIZE_LABEL, "Size:", res::IDC_SIZE, 160},
    };
    for (const auto& row : infoRows) {
        auto* label = new QLabel(tr(row.label), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(label, row.labelId, 10, row.y, 40, 9);
        // A dash stands in until photo info is shown.
        place(new QLabel(QStringLiteral("    -"), this), row.textId, 53, row.y, 87, 9);
    }
    auto button = [&](const char* text, int id, int x, int y, int w, int h) {
        auto* b = new QPushButton(tr(text), this);
        // Enter belongs to the main window's default button, not to these.
        b->setAutoDefault(false);
        place(b, id, x, y, w, h);
        // Each button emits its own resource id as the command, so the receiver handles it as it
        // would a menu command.
        connect(b, &QPushButton::clicked, this, [this, id] { emit commandRequested(id); });
    };
    button("More...", res::ID_VIEW_EXIF_INFO, 142, 156, 42, 13);
    auto* needsWork = new QCheckBox(tr("Needs &Work"), this);
    place(needsWork, res::IDC_NEEDS_WORK, 7, 177, 80, 10);
    connect(needsWork, &QCheckBox::clicked, this, [this] { emit commandRequested(res::IDC_NEEDS_WORK); });
    button("Rotate &Left", res::ID_ROTATE_LEFT, 7, 191, 52, 14);
    button("Rotate &Right", res::ID_ROTATE_RIGHT, 62, 191, 52, 14);
    button("&Edit...", res::ID_EDIT_EXTERNALLY, 137, 191, 52, 14);

    for (QScrollBar* bar : {m_hbar, m_vbar}) {
        bar->setSingleStep(1);
        // Scroll actions are turned into a target position here, and the value change that follows
        // moves the view; the frame repaints only when ScrollTo reports a change.
        connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) { OnScrollAction(bar, action); });
        connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
            if (m_view.ScrollTo(bar == m_hbar, value)) m_frame->update();
        });
    }
    // This template size becomes the minimum size in RecordTemplate.
    resize(du.X(196), du.Y(210));
}

void CPreviewDlg::InitDialog() {
    if (m_main) setWindowIcon(m_main->windowIcon());
    // Attach must come first: GetControlRect returns only rectangles it has recorded.
    m_layout.Attach(this);
    QRect group = m_layout.GetControlRect(res::IDC_PHOTO_INFO);
    QRect edit = m_layout.GetControlRect(res::ID_EDIT_EXTERNALLY);
    // The rule covers the area from the info group's top-left to the edit button's bottom. Corners
    // in it move by half the width growth and all of the height growth, so controls with both
    // corners inside shift without stretching: 100 pixels wider and 40 taller moves each of them
    // 50 right and 40 down.
    m_layout.AddRule(QRect(QPoint(group.left(), group.top()), QPoint(group.right(), edit.bottom())), 0.5f, 1.0f);
    // RecordTemplate must come before FitToWindow, since it hands the view its frame.
    RecordTemplate();
    SetToolTipMode(CurrentSettings().m_nToolTips);
    FitToWindow();
    m_storedRect = CurrentSettings().m_rcPreview;
    RestorePosition();
    // Until this flag is set, resizeEvent skips LayOutFrame and SetImage skips refitting.
    m_bInitialised = true;
}

void CPreviewDlg::RecordTemplate() {
    m_minSize = size();
    setMinimumSize(m_minSize);
    QRect frame = m_frame->geometry();
    m_view.SetFrame({frame.x(), frame.y(), frame.width(), frame.height()});
    // Margins are measured from the frame's right and bottom edges to the dialog's edges, so the
    // frame grows by exactly the dialog's growth.
    m_rightMargin = width() - (frame.x() + frame.width());
    m_bottomMargin = height() - (frame.y() + frame.height());
    // Anchors are measured back from the bottom-right corner: a scroll bar at x 380 in a 400-wide
    // dialog gets anchor x 20, and at width 500 it is placed at 480.
    auto anchor = [this](QWidget* w) { return QPoint(width() - w->x(), height() - w->y()); };
    m_vbarAnchor = anchor(m_vbar);
    m_hbarAnchor = anchor(m_hbar);
    m_zoomAnchor = anchor(m_zoomIcon);
}

void CPreviewDlg::SetImage(const PreviewImage* image) {
    // An empty image is treated as none. Only the pointer is kept, so the image must stay alive
    // while it is shown.
    m_image = image && !image->IsEmpty() ? image : nullptr;
    m_frame->SetImage(m_image);
    m_view.SetImageSize(m_image ? m_image->Width() : 0, m_image ? m_image->Height() : 0);
    if (m_bInitialised) {
        FitToWindow();
        m_frame->update();
    }
}

void CPreviewDlg::FitToWindow() {
    m_view.FitToWindow();
    UpdateScrollBars();
}

void CPreviewDlg::SetZoom(float scale) {
    if (m_view.SetZoom(scale)) ApplyView();
}

void CPreviewDlg::ZoomIn() {
    if (m_view.ZoomIn()) ApplyView();
}

void CPreviewDlg::ZoomOut() {
    if (m_view.ZoomOut()) ApplyView();
}

void CPreviewDlg::Pan(int direction) {
    if (m_view.Pan(direction)) ApplyView();
}

void CPreviewDlg::ApplyView() {
    m_frame->update();
    UpdateScrollBars();
}

void CPreviewDlg::UpdateScrollBars() {
    // A bar's range runs to the last image pixel; Qt counts its maximum as the
    // furthest position, which is that minus the page plus one.
    auto set = [](QScrollBar* bar, const ScrollBarState& s) {
        // Blocking signals keeps setValue from reaching valueChanged, which would scroll the view
        // back to a position it already holds.
        QSignalBlocker block(bar);
        // When the page is larger than the image, the range collapses to the minimum alone.
        int furthest = std::max(s.minimum, s.Furthest());
        bar->setRange(s.minimum, furthest);
        bar->setPageStep(std::max(1, s.page));
        bar->setValue(s.position);
        // Kept in place, only disabled, when nothing can scroll.
        bar->setEnabled(furthest > s.minimum);
    };
    set(m_hbar, m_view.HorizontalBar());
    set(m_vbar, m_view.VerticalBar());
}

void CPreviewDlg::OnScrollAction(QScrollBar* bar, int action) {
    bool horizontal = bar == m_hbar;
    ScrollBarState state = horizontal ? m_view.HorizontalBar() : m_view.VerticalBar();
    ScrollRequest request = ScrollRequest::None;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: request = ScrollRequest::LineBack; break;
        case QAbstractSlider::SliderSingleStepAdd: request = ScrollRequest::LineForward; break;
        case QAbstractSlider::SliderPageStepSub: request = ScrollRequest::PageBack; break;
        case QAbstractSlider::SliderPageStepAdd: request = ScrollRequest::PageForward; break;
        case QAbstractSlider::SliderToMinimum: request = ScrollRequest::First; break;
        case QAbstractSlider::SliderToMaximum: request = ScrollRequest::Last; break;
        case QAbstractSlider::SliderMove: request = ScrollRequest::Thumb; break;
        // Other actions return without change, leaving Qt's own handling in place.
        default: return;
    }
    // Qt moves the bar to this position once the signal returns; valueChanged then moves the view.
    bar->setSliderPosition(ScrollTarget(state, request, bar->sliderPosition()));
}

void CPreviewDlg::OnZoomIconClick(const QPoint& pos) {
    int part = ZoomIconPart(pos.x(), pos.y(), m_zoomIcon->width(), m_zoomIcon->height());
    // A zero result, from a point on neither half, does nothing.
    if (part > 0) ZoomIn();
    if (part < 0) ZoomOut();
}

bool CPreviewDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_zoomIcon && event->type() == QEvent::MouseButtonPress) {
        OnZoomIconClick(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Returning true consumes the press, so the label never sees it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CPreviewDlg::Wheel(int delta) {
    if (m_view.Wheel(delta)) ApplyView();
}

void CPreviewDlg::wheelEvent(QWheelEvent* event) {
    Wheel(event->angleDelta().y());
    // Accepted even when the view does not change, so the wheel does not reach the main window.
    event->accept();
}

// A press on the window's own surface drags it, as its caption would. The
// window manager's move starts only once the pointer moves with the button
// held: started by a quick click, it would wait for a release that has
// already happened, and the window would follow the pointer with no button down.
void CPreviewDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragFrom = event->globalPosition().toPoint();
        m_bDragArmed = true;
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CPreviewDlg::mouseMoveEvent(QMouseEvent* event) {
    // A move without the left button, or after a release, disarms the drag and passes the event
    // on.
    if (!m_bDragArmed || !(event->buttons() & Qt::LeftButton)) {
        m_bDragArmed = false;
        QDialog::mouseMoveEvent(event);
        return;
    }
    event->accept();
    // Small jitter within the platform's drag distance does not start a move.
    if ((event->globalPosition().toPoint() - m_dragFrom).manhattanLength() < QApplication::startDragDistance()) return;
    m_bDragArmed = false;
    if (windowHandle()) windowHandle()->startSystemMove();
}

void CPreviewDlg::mouseReleaseEvent(QMouseEvent* event) {
    m_bDragArmed = false;
    QDialog::mouseReleaseEvent(event);
}

void CPreviewDlg::LayOutFrame(int cx, int cy, bool rescale) {
    ViewRect frame = m_view.Frame();
    // The frame grows with the dialog: with a right margin of 30, frame x 10 and a width of 600,
    // fw is 560.
    int fw = cx - m_rightMargin - frame.x;
    int fh = cy - m_bottomMargin - frame.y;
    m_frame->setGeometry(frame.x, frame.y, fw, fh);
    m_view.ResizeFrame(fw, fh, rescale);
    m_frame->update();
    // The vertical bar takes the frame's height and the horizontal bar its width, so the bars stay
    // flush with the frame.
    m_vbar->setGeometry(cx - m_vbarAnchor.x(), m_vbar->y(), m_vbar->width(), fh);
    m_hbar->setGeometry(m_hbar->x(), cy - m_hbarAnchor.y(), fw, m_hbar->height());
    m_zoomIcon->move(cx - m_zoomAnchor.x(), cy - m_zoomAnchor.y());
    UpdateScrollBars();
}

void CPreviewDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // A minimised window reports a size that would squeeze the frame, so no layout is done then.
    if (m_bInitialised && !isMinimized()) LayOutFrame(width(), height(), true);
    // The layout manager is resized on every event, even before InitDialog, and the geometry check
    // is queued afterwards.
    m_layout.Resize(width(), height(), true);
    QueueGeometryCheck();
}

void CPreviewDlg::closeEvent(QCloseEvent* event) {
    // Closing the preview is closing the program: the main window decides.
    event->ignore();
    // The close is ignored here and passed to the main window, which closes the program or keeps
    // it open.
    if (m_main) m_main->close();
}

void CPreviewDlg::reject() {
    // Esc is the main window's Revert key, never a reason to hide this window.
    emit commandRequested(res::ID_REVERT);
}
