/*
 * Shows plain-text tips in a label window of its own for widgets registered with AddTool, after a
 * delay and for a limited time. An event filter on each tool records the hovered tool on Enter and
 * starts the wake timer. Leave, clicks, keys and the wheel stop that timer and hide the tip, and
 * Qt's own ToolTip events are swallowed. When the wake timer fires, ShowPending sizes the tip,
 * places it by the cursor and starts the sleep timer, whose end hides it. m_active starts false,
 * so no tip shows until Activate(true), and Activate(false) hides any tip on screen.
 */
#include "editor/tool_tip_control.h"

#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

CToolTipControl::CToolTipControl(QObject* parent) : QObject(parent) {
    m_wake = new QTimer(this);
    m_wake->setSingleShot(true);
    m_wake->setInterval(kInitialDelayMs);
    connect(m_wake, &QTimer::timeout, this, &CToolTipControl::ShowPending);
    m_sleep = new QTimer(this);
    m_sleep->setSingleShot(true);
    m_sleep->setInterval(kShowForMs);
    connect(m_sleep, &QTimer::timeout, this, &CToolTipControl::Hide);
}

// The tip label is created without a parent, so Qt does not delete it with this object and it must
// be deleted here.
CToolTipControl::~CToolTipControl() { delete m_tip; }

void CToolTipControl::AddTool(QWidget* tool) {
    m_texts.insert(tool, QString());
    tool->installEventFilter(this);
    // The text entry goes away with its tool; m_pending is a QPointer and clears itself.
    connect(tool, &QObject::destroyed, this, [this, tool] { m_texts.remove(tool); });
}

void CToolTipControl::SetText(QWidget* tool, const QString& text) {
    // A widget never passed to AddTool is ignored rather than added.
    if (m_texts.contains(tool)) m_texts[tool] = text;
}

void CToolTipControl::Activate(bool active) {
    m_active = active;
    if (!active) Hide();
}

QLabel* CToolTipControl::ShownTip() const { return m_tip && m_tip->isVisible() ? m_tip : nullptr; }

bool CToolTipControl::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed only on widgets passed to AddTool, so the cast holds.
    auto* tool = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::Enter:
            m_pending = tool;
            m_wake->start();
            break;
        case QEvent::Leave:
            if (m_pending == tool) m_pending = nullptr;
            m_wake->stop();
            Hide();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::Wheel:
            m_wake->stop();
            Hide();
            break;
        case QEvent::ToolTip:
            return true;  // these controls' tips are ours
        default: break;
    }
    return false;
}

void CToolTipControl::ShowPending() {
    QString text = m_pending ? m_texts.value(m_pending) : QString();
    // A tool whose text was never set, or was set empty, shows no tip.
    if (!m_active || text.isEmpty() || !m_pending->isVisible()) return;
    if (!m_tip) {
        m_tip = new QLabel(nullptr, Qt::ToolTip | Qt::BypassGraphicsProxyWidget);
        m_tip->setObjectName("toolTip");
        m_tip->setForegroundRole(QPalette::ToolTipText);
        m_tip->setBackgroundRole(QPalette::ToolTipBase);
        m_tip->setPalette(QToolTip::palette());
        m_tip->setFont(QToolTip::font());
        m_tip->setAutoFillBackground(true);
        m_tip->setFrameStyle(QFrame::Box | QFrame::Plain);
        m_tip->setMargin(kMargin);
        m_tip->setTextFormat(Qt::PlainText);  // an ampersand is shown as it stands
    }
    m_tip->setText(text);
    // Wrapped at the wrap width; a text that fits on narrower lines keeps them.
    QFontMetrics metrics(m_tip->font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    int frame = 2 * (m_tip->frameWidth() + kMargin);
    m_tip->setWordWrap(widest > kWrapWidth);
    int width = std::min(widest, kWrapWidth) + frame;
    m_tip->setFixedWidth(width);
    // An unwrapped plain label reports no height for a width, so the size hint supplies the
    // height.
    m_tip->setFixedHeight(m_tip->heightForWidth(width) > 0 ? m_tip->heightForWidth(width) : m_tip->sizeHint().height());
    QPoint at = QCursor::pos() + QPoint(2, 20);
    if (QScreen* screen = QGuiApplication::screenAt(QCursor::pos())) {
        QRect area = screen->availableGeometry();
        // The tip is pulled left so it stays inside the screen's right edge; if it would pass the
        // bottom, it goes above the cursor instead.
        at.setX(std::min(at.x(), area.right() - m_tip->width()));
        if (at.y() + m_tip->height() > area.bottom()) at.setY(QCursor::pos().y() - m_tip->height() - 4);
    }
    m_tip->move(at);
    // Above every window, the preview and other programs' included, never taking the focus.
    m_tip->show();
    m_tip->raise();
    m_sleep->start();
}

void CToolTipControl::Hide() {
    m_sleep->stop();
    if (m_tip) m_tip->hide();
}
