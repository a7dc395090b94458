#include "editor/photo_rename.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/diagnostics.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"

namespace editor {

namespace {

// A temporary name that no file of the folder has yet; the move itself still
// refuses to replace one that appears meanwhile.
std::string FreeTemporaryName(const std::string& folder) {
    static std::minstd_rand random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[40];
        std::snprintf(name, sizeof name, "VanteloRenameTmp_%d.TMP", static_cast<int>(random() % 32768));
        if (!platform::PathExists(folder + name)) return folder + name;
    }
    return {};
}

bool EqualNoCase(const std::string& a, const std::string& b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

RenameResult RenamePhotoFile(const std::string& folder, const std::string& from, const std::string& to) {
    const std::string oldPath = folder + from, newPath = folder + to;
    // Only the photo itself under another spelling of its name (a volume that
    // ignores letter case) may stand there. A link or second hard link to the
    // photo under a different name is a file the move must not replace.
    bool itself = EqualNoCase(from, to) && platform::IsSameFile(newPath, oldPath);
    if (platform::PathExists(newPath) && !itself) return RenameResult::Duplicate;
    // One move when the names are two files' names: a crash between the two
    // moves below would leave the photo under a name no listing shows.
    if (!itself) return platform::MoveFile(oldPath, newPath) ? RenameResult::Renamed : RenameResult::Failed;
    const std::string temp = FreeTemporaryName(folder);
    if (temp.empty() || !platform::MoveFile(oldPath, temp)) return RenameResult::Failed;
    if (platform::MoveFile(temp, newPath)) return RenameResult::Renamed;
    // The photo must not stay under a name the user never chose.
    if (!platform::MoveFile(temp, oldPath))
        platform::DiagnosticOutput("Error renaming file: the photo is left as " + temp + "\n");
    return RenameResult::Failed;
}

}  // namespace editor
