/*
 * Draws a one-line progress display on a terminal, redrawn in place with a carriage return and an
 * erase-to-end-of-line sequence. Start resets the count and erases any earlier line. Step counts,
 * and draws only once the first-draw delay has passed, and then at most once per redraw interval.
 * Clear erases the line, and m_shown records whether there is one to erase. A known total shows a
 * filled bar and a count; an unknown one shows a count and the end of the current item.
 */
#include "cli/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

#include "platform/text_encoding.h"

namespace cli {

namespace {

using Clock = std::chrono::steady_clock;

// A run shorter than this ends before a bar could be read; redrawing more
// often than this costs more than the terminal can show.
constexpr auto kFirstDrawAfter = std::chrono::milliseconds(400);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kDefaultWidth = 80;

void WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        // An error or an empty write ends the output; progress text is not worth retrying.
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The end of a long path tells more than its start.
std::string TailThatFits(std::string_view text, std::size_t room) {
    std::string shown = platform::LegacyTextToUtf8(text);
    std::vector<std::size_t> starts;  // where each character begins
    for (std::size_t i = 0; i < shown.size(); ++i)
        if ((static_cast<unsigned char>(shown[i]) & 0xC0) != 0x80) starts.push_back(i);
    if (starts.size() <= room) return shown;
    if (room < 4) return {};
    // Keeps the last room-3 characters behind three dots. For example, room 10 on a 20-character
    // path gives "..." and its last 7 characters.
    return "..." + shown.substr(starts[starts.size() - (room - 3)]);
}

}  // namespace

ProgressBar::ProgressBar(int fd) : m_fd(fd), m_terminal(::isatty(fd) == 1) {}

void ProgressBar::Start(std::string label, int total) {
    Clear();
    m_label = std::move(label);
    m_total = total;
    m_done = 0;
    m_started = Clock::now();
}

void ProgressBar::Step(std::string_view item) {
    ++m_done;
    if (!m_terminal) return;
    auto now = Clock::now();
    if (now - m_started < kFirstDrawAfter || (m_shown && now - m_lastDrawn < kRedrawEvery)) return;
    m_lastDrawn = now;
    Draw(item);
}

void ProgressBar::Draw(std::string_view item) {
    int width = Width();
    std::string line = "\r" + m_label + " ";
    if (m_total > 0) {
        std::string count = " " + std::to_string(m_done) + "/" + std::to_string(m_total);
        // The 4 covers the space, the two brackets and one spare column. For example, width 80,
        // label "Renaming" and count " 12/50" give 62 cells, of which 62*12/50 = 14 are filled.
        int cells = width - static_cast<int>(m_label.size() + count.size()) - 4;
        if (cells > 0) {
            // Widened to long long so that cells times m_done cannot overflow int.
            int filled = static_cast<int>(static_cast<long long>(cells) * m_done / m_total);
            line += "[" + std::string(filled, '#') + std::string(cells - filled, ' ') + "]";
        }
        line += count;
    } else {
        std::string count = std::to_string(m_done) + " ";
        // The 2 covers the space after the label and one spare column.
        int room = width - static_cast<int>(m_label.size() + count.size()) - 2;
        line += count + TailThatFits(item, room > 0 ? std::size_t(room) : 0);
    }
    line += "\x1b[K";  // the rest of a longer earlier line goes
    WriteAll(m_fd, line);
    m_shown = true;
}

void ProgressBar::Clear() {
    if (!m_shown) return;
    WriteAll(m_fd, "\r\x1b[K");
    m_shown = false;
}

int ProgressBar::Width() const {
    winsize size{};
    // A size that cannot be read, or one of 10 columns or fewer, falls back to 80 columns.
    if (::ioctl(m_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 10) return size.ws_col;
    return kDefaultWidth;
}

}  // namespace cli
