#pragma once
// The progress window of long tasks: it appears only once a task has run
// for half a second, shows at most one progress line every 200 ms, and lets
// the user cancel. Texts that come too soon are dropped, not kept.
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QDialog;
class QLabel;
class QLineEdit;
class QProgressBar;
class QWidget;

class CProgressDlg {
public:
    using Clock = std::function<std::uint32_t()>;  // milliseconds, wrapping

    explicit CProgressDlg(QWidget* owner, Clock clock = {});
    ~CProgressDlg();
    CProgressDlg(const CProgressDlg&) = delete;
    CProgressDlg& operator=(const CProgressDlg&) = delete;

    void SetCaption(const std::string& text);
    void SetText(const std::string& text);
    // How far the task is: "done of total", or a running count when the
    // total is not known (0). Shown with the next text.
    void SetProgress(int done, int total);
    bool IsCancelled() const { return m_cancelled; }
    void Finish();

    // The window once it exists; nothing before.
    QDialog* Window() const { return m_window.get(); }

private:
    void Create();
    void ShowProgress();

    QPointer<QWidget> m_owner;
    Clock m_clock;
    std::string m_caption;
    bool m_cancelled = false;
    std::uint32_t m_start;
    std::uint32_t m_lastUpdate;
    std::unique_ptr<QDialog> m_window;
    QLineEdit* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_count = nullptr;
    int m_done = 0, m_total = 0;
    bool m_counting = false;
};
