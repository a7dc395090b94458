#include "folder/progress_dlg.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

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
    auto* cancel = new QPushButton(QObject::tr("Cancel"), window);
    SetResourceId(cancel, res::IDCANCEL);
    cancel->setGeometry(du.Rect(105, 26, 50, 14));
    QObject::connect(cancel, &QPushButton::clicked, window, &QDialog::reject);
    // Cancel, Esc and the window's close box all reject the dialog, which hides it.
    QObject::connect(window, &QDialog::rejected, window, [this] { m_cancelled = true; });
    window->setFixedSize(du.X(260), du.Y(47));
    if (m_owner) {
        QRect owner = m_owner->window()->frameGeometry();
        window->move(owner.center() - window->rect().center());
    }
    window->show();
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
    if (!m_window && now - m_start > kShowAfter) Create();
    if (!m_window || now - m_lastUpdate < kUpdateEvery) return;
    m_lastUpdate = now;
    // Paths are file-system bytes; what is not UTF-8 shows as replacement characters.
    m_text->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    m_text->setCursorPosition(static_cast<int>(m_text->text().size()));
    m_window->repaint();
}

void CProgressDlg::Finish() {
    if (m_window) m_window->hide();
}
