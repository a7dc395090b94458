/*
 * Lists a folder in one readdir pass, skipping "." and "..". Each entry is marked as hidden, as a
 * folder or not, and optionally given its status. The three public functions differ only in the
 * filters they pass to List: one decides which names are kept, the other which entries get a
 * status through GetFileStatusIn on the folder's own descriptor.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

bool IsDirectory(int dirFd, const struct dirent* entry) {
    if (entry->d_type == DT_DIR) return true;
    // Some file systems leave d_type as DT_UNKNOWN, and a link reports DT_LNK. fstatat without
    // AT_SYMLINK_NOFOLLOW follows the link, so a link to a folder counts as a folder, as the
    // status would show.
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
    struct stat st{};
    return fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
}

using NameFilter = bool (*)(std::string_view name);

// `listed` (when given) decides which entries are listed at all, `withStatus` which of them come with their status.
bool List(const std::string& folder, std::vector<DirEntry>& out, NameFilter listed, NameFilter withStatus) {
    out.clear();
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    int fd = dirfd(dir);
    while (const struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || (listed && !listed(name))) continue;
        DirEntry item;
        // A status that cannot be taken, say for an entry removed since readdir, leaves hasStatus
        // false, and the folder test falls back to IsDirectory.
        item.hasStatus = withStatus && withStatus(name) && GetFileStatusIn(fd, entry->d_name, item.status);
        item.isDirectory = item.hasStatus ? item.status.isDirectory : IsDirectory(fd, entry);
        item.hidden = name[0] == '.';
        item.name = std::move(name);
        out.push_back(std::move(item));
    }
    closedir(dir);
    return true;
}

}  // namespace

bool ListDirectory(const std::string& folder, std::vector<DirEntry>& out) {
    return List(folder, out, nullptr, nullptr);
}

bool ListDirectoryNamed(const std::string& folder, std::vector<DirEntry>& out, NameFilter wanted) {
    return List(folder, out, wanted, nullptr);
}

bool ListDirectoryWithStatus(const std::string& folder, std::vector<DirEntry>& out, NameFilter wanted) {
    return List(folder, out, nullptr, wanted);
}

}  // namespace platform
