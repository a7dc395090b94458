#pragma once
// What a command tells the person or script that started it: one line on
// standard error for each thing that went wrong, the progress bar, and the
// exit status that sums the run up.
#include <string_view>

#include "cli/progress_bar.h"

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // at least one photo (or folder) failed
inline constexpr int kExitUsage = 2;

class Console {
public:
    Console();

    // "vantelo-cli: SUBJECT: WHAT" as one line; the run then counts as failed.
    void Fail(std::string_view subject, std::string_view what);
    // Text on standard output, after the bar is out of its way.
    void Write(std::string_view text);
    // A line on standard output, ended by `end`.
    void Print(std::string_view line, char end = '\n');

    ProgressBar& Progress() { return m_progress; }
    bool AnyFailed() const { return m_failed; }
    int ExitCode() const { return m_failed ? kExitFailed : kExitOk; }

private:
    ProgressBar m_progress;
    bool m_failed = false;
};

// One line that names no photo: a usage error and the like.
void PrintErrorLine(std::string_view text);

}  // namespace cli
