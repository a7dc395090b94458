/*
 * Builds the progress window only when it is needed. SetText creates it once more than kShowAfter
 * ms have passed since construction, and from then on shows a text only when kUpdateEvery ms have
 * passed since the last one shown. SetProgress only stores counts; ShowProgress lays them out with
 * the next shown text and grows the window if it was made without room for them. Rejecting the
 * dialog marks the task cancelled.
 */
#include "folder/progress_dlg.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "platform/clock.h"
#include "platform/dialog_window.h"
#include "res/control_names.h"
#include "res/dialog_units.h"
#include "res/resource.h"

namespace {

constexpr std::uint32_t kShowAfter = 500;
constexpr std::uint32_t kUpdateEvery = 200;

}  // namespace

CProgressDlg::CProgressDlg(QWidget* owner, Clock clock)
    : m_owner(owner), m_clock(clock ? std::move(clock) : Clock(platform::TickCount)) {
    m_start = m_clock();
    // Dates the last update one interval back, so the first text after the window appears is shown
    // at once. Unsigned subtraction keeps the differences right when the clock wraps.
    m_lastUpdate = m_start - kUpdateEvery;
}

CProgressDlg::~CProgressDlg() = default;

void CProgressDlg::Create() {
    // Not a child of its owner: the owner is disabled while the task runs,
    // and that would disable the Cancel button with it.
    m_window = std::make_unique<QDialog>();
    QDialog* window = m_window.get();
    SetResourceId(window, res::IDD_PROGRESS);
    window->setWindowTitle(QString::fromStdString(m_caption));
    platform::MakeDialogWindow(window, m_owner);
    DialogUnits du(window);
    m_text = new QLineEdit(window);
    SetResourceId(m_text, res::IDC_PROGRESS_TEXT);
    m_text->setReadOnly(true);
    m_text->setGeometry(du.Rect(7, 7, 246, 12));
    m_bar = new QProgressBar(window);
    m_bar->setObjectName("progressBar");
    m_bar->setTextVisible(false);
    m_bar->setGeometry(du.Rect(7, 24, 180, 10));
    m_count = new QLabel(window);
    m_count->setObjectName("progressCount");
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_count->setGeometry(du.Rect(190, 24, 63, 10));
    // The layout depends on whether SetProgress was called before the window appeared: 61 units
    // tall with the bar, 47 without.
    m_bar->setVisible(m_counting);
    m_count->setVisible(m_counting);
    auto* cancel = new QPushButton(QObject::tr("Cancel"), window);
    SetResourceId(cancel, res::IDCANCEL);
    cancel->setGeometry(du.Rect(105, m_counting ? 40 : 26, 50, 14));
    QObject::connect(cancel, &QPushButton::clicked, window, &QDialog::reject);
    // Cancel, Esc and the window's close box all reject the dialog, which hides it.
    QObject::connect(window, &QDialog::rejected, window, [this] { m_cancelled = true; });
    window->setFixedSize(du.X(260), du.Y(m_counting ? 61 : 47));
    if (m_owner) {
        QRect owner = m_owner->window()->frameGeometry();
        // Centred on the owner's top-level window.
        window->move(owner.center() - window->rect().center());
    }
    window->show();
    // Painted now, without waiting for the event loop.
    window->repaint();
}

void CProgressDlg::SetCaption(const std::string& text) {
    m_caption = text;
    if (!m_window) return;
    m_window->setWindowTitle(QString::fromStdString(text));
    m_window->repaint();
}

void CProgressDlg::SetText(const std::string& text) {
    std::uint32_t now = m_clock();
    // Example: with a start at 1000, a text at 1501 creates the window and is shown, since 1501 -
    // 800 is at least 200; a text at 1600 is then dropped.
    if (!m_window && now - m_start > kShowAfter) Create();
    if (!m_window || now - m_lastUpdate < kUpdateEvery) return;
    m_lastUpdate = now;
    // Paths are file-system bytes; what is not UTF-8 shows as replacement characters.
    m_text->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Putting the cursor at the end keeps the end of a long path in view.
    m_text->setCursorPosition(static_cast<int>(m_text->text().size()));
    if (m_counting) ShowProgress();
    m_window->repaint();
}

void CProgressDlg::SetProgress(int done, int total) {
    m_counting = true;
    m_done = done;
    m_total = total;
}

void CProgressDlg::ShowProgress() {
    // A window made before the first count has no room for it yet.
    if (!m_bar->isVisible()) {
        DialogUnits du(m_window.get());
        m_window->findChild<QPushButton*>(ResourceName(res::IDCANCEL))->move(du.X(105), du.Y(40));
        m_window->setFixedSize(du.X(260), du.Y(61));
        m_bar->show();
        m_count->show();
    }
    if (m_total > 0) {
        m_bar->setRange(0, m_total);
        // Clamped so a done count past the total shows a full bar; the label keeps the true
        // numbers.
        m_bar->setValue(std::min(m_done, m_total));
        m_count->setText(QObject::tr("%1 of %2").arg(m_done).arg(m_total));
    } else {
        m_bar->setRange(0, 0);  // busy: the end is not known
        m_count->setText(QString::number(m_done));
    }
}

void CProgressDlg::Finish() {
    // The window is only hidden; it lives until the dialog object is destroyed.
    if (m_window) m_window->hide();
}
