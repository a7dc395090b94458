#include "cli/console.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace cli {

namespace {

// A line feed inside a subject (a file name may hold one) would split the
// error over two lines and mislead a script that reads them one by one.
std::string OnOneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = '?';
    return line;
}

}  // namespace

Console::Console() : m_progress(STDERR_FILENO) {}

void Console::Fail(std::string_view subject, std::string_view what) {
    m_failed = true;
    m_progress.Clear();
    std::fflush(stdout);
    std::string line = "vantelo-cli: " + OnOneLine(subject) + ": " + OnOneLine(what) + "\n";
    std::fputs(line.c_str(), stderr);
}

void Console::Write(std::string_view text) {
    m_progress.Clear();
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void Console::Print(std::string_view line, char end) {
    Write(line);
    std::fputc(end, stdout);
}

void PrintErrorLine(std::string_view text) {
    std::string line = "vantelo-cli: " + OnOneLine(text) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace cli
