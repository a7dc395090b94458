#pragma once
// The bar a long run draws on standard error while a person watches: only on
// a terminal, never in a pipe or a log, and only once the run has lasted long
// enough for a bar to tell anything.
#include <chrono>
#include <string>
#include <string_view>

namespace cli {

class ProgressBar {
public:
    // Draws on `fd` only when it is a terminal.
    explicit ProgressBar(int fd);
    ~ProgressBar() { Clear(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // A new run of `total` steps; 0 when the count is not known beforehand
    // (a folder walk), which shows a count and the current item instead of a bar.
    void Start(std::string label, int total);
    // One step done; `item` is what is being worked on.
    void Step(std::string_view item);
    // Takes the bar off the screen, so that other lines start on a clean line.
    void Clear();

private:
    void Draw(std::string_view item);
    int Width() const;

    int m_fd;
    bool m_terminal;
    bool m_shown = false;
    std::string m_label;
    int m_total = 0;
    int m_done = 0;
    std::chrono::steady_clock::time_point m_started, m_lastDrawn;
};

}  // namespace cli
