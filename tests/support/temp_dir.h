#pragma once
// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends.
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, ending with '/'.
    const std::string& Path() const { return m_path; }
    std::string File(std::string_view name) const { return m_path + std::string(name); }

private:
    std::string m_path;
};

// Whole-file helpers for fixtures.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view data);
// Copies a file from the test data folder (a path relative to it) to dest.
std::string CopyTestData(std::string_view relative, const std::string& dest);
std::string TestDataPath(std::string_view relative);
// The names in the folder, sorted.
std::vector<std::string> FolderNames(const TempDir& dir);
// The lines of a text, without their line feeds.
std::vector<std::string> SplitLines(const std::string& text);
// Output of a shell command, and whether it ran and exited with 0.
bool RunCommand(const std::string& command, std::string& output);

}  // namespace testing_support
