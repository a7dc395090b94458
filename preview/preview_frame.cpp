#include "preview/preview_frame.h"

#include <QPainter>

#include "app/current_settings.h"
#include "preview/stretch.h"

CPreviewFrame::CPreviewFrame(const PreviewView& view, QWidget* parent) : QFrame(parent), m_view(view) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    // Every pixel inside is painted, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPreviewFrame::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    ++m_paints;
    QPainter painter(this);
    // The view works in the dialog's client coordinates; this widget sits at the frame's corner.
    const ViewRect frame = m_view.Frame();
    ViewRect inner = m_view.Inner();
    QRect local(inner.x - frame.x, inner.y - frame.y, inner.w, inner.h);
    if (local.isEmpty()) return;
    if (!m_image || m_image->IsEmpty() || !m_view.HasImage()) {
        painter.fillRect(local, EmptyColour());
        return;
    }
    // On a screen of two device pixels per pixel the photo is stretched onto
    // the device pixels; a canvas of the window's pixels would be doubled up
    // and show the photo at half its sharpness.
    const qreal ratio = devicePixelRatioF();
    QSize deviceSize(qRound(local.width() * ratio), qRound(local.height() * ratio));
    if (m_canvas.size() != deviceSize) m_canvas = QImage(deviceSize, QImage::Format_RGB32);
    m_canvas.setDevicePixelRatio(ratio);
    m_canvas.fill(EmptyColour());
    StretchTarget target;
    target.pixels = reinterpret_cast<std::uint32_t*>(m_canvas.bits());
    target.stride = static_cast<int>(m_canvas.bytesPerLine() / 4);
    target.area = {qRound(inner.x * ratio), qRound(inner.y * ratio), deviceSize.width(), deviceSize.height()};
    const ViewRect& dest = m_view.Destination();
    ViewRect deviceDest{qRound(dest.x * ratio), qRound(dest.y * ratio), qRound(dest.w * ratio), qRound(dest.h * ratio)};
    StretchImage(*m_image, m_view.Source(), deviceDest, target, !CurrentSettings().m_bFastScale);
    painter.drawImage(local.topLeft(), m_canvas);
}
