#include "folder/photo_transfer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "backup/backup_store.h"
#include "platform/atomic_file.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/input_file.h"
#include "platform/path_parts.h"

namespace folder {

bool CopyPhotoFile(const std::string& source, const std::string& target, std::string& reason) {
    platform::InputFile in(1 << 20);
    platform::FileStatus status;
    if (!in.Open(source) || !platform::GetFileStatus(source, status)) {
        reason = "the photo cannot be read";
        return false;
    }
    platform::AtomicFile out;
    if (!out.Open(target)) {
        reason = out.LastError();
        return false;
    }
    std::string buffer(1 << 20, '\0');
    while (std::size_t n = in.Read(buffer.data(), buffer.size())) {
        if (!out.Write(buffer.data(), n)) break;
    }
    // A read error looks like the end of the file: a copy cut short must not take the name.
    if (in.Offset() != static_cast<std::uint64_t>(status.size)) {
        reason = "the photo could not be read to its end";
        return false;
    }
    if (!out.Commit()) {
        reason = out.LastError();
        return false;
    }
    platform::SetFileMode(target, status.mode & 07777);
    platform::SetFileTimes(target, status);
    return true;
}

namespace {

// Same file system: a rename; elsewhere a whole copy first, and the original
// goes only once the copy has its name.
bool MovePhotoFile(const std::string& source, const std::string& target, bool replace, std::string& reason) {
    if (replace && platform::IsReadOnly(target)) {
        reason = "the file in the destination is read-only";
        return false;
    }
    int result = replace ? std::rename(source.c_str(), target.c_str()) : (platform::MoveFile(source, target) ? 0 : -1);
    if (result == 0) return true;
    if (errno != EXDEV) {
        reason = std::strerror(errno);
        return false;
    }
    if (!CopyPhotoFile(source, target, reason)) return false;
    if (!platform::DeleteFile(source)) {
        reason = "copied, but the original could not be removed";
        return false;
    }
    return true;
}

enum class Step { Done, Skipped, Stop };

class Transfer {
public:
    Transfer(TransferKind kind, const std::string& destination, const TransferCallbacks& callbacks)
        : m_kind(kind), m_destination(destination), m_callbacks(callbacks) {}

    Step One(const std::string& source, const std::string& target, TransferResult& result);

private:
    TransferKind m_kind;
    const std::string& m_destination;
    const TransferCallbacks& m_callbacks;
    bool m_replaceAll = false;
};

Step Transfer::One(const std::string& source, const std::string& target, TransferResult& result) {
    auto fail = [&](std::string reason) {
        result.failedPath = source;
        result.reason = std::move(reason);
        return Step::Stop;
    };
    if (platform::IsSameFile(source, target)) return fail("the photo is already in that folder");
    bool exists = platform::PathExists(target);
    if (exists && !m_replaceAll) {
        ReplaceAnswer answer = m_callbacks.askReplace ? m_callbacks.askReplace(target) : ReplaceAnswer::No;
        if (answer == ReplaceAnswer::Cancel) {
            result.aborted = true;
            return Step::Stop;
        }
        if (answer == ReplaceAnswer::No) return Step::Skipped;
        m_replaceAll = answer == ReplaceAnswer::YesToAll;
    }
    std::string reason;
    bool done = m_kind == TransferKind::Copy ? CopyPhotoFile(source, target, reason)
                                             : MovePhotoFile(source, target, exists, reason);
    if (!done) return fail(reason);
    ++result.transferred;
    return Step::Done;
}

// The blocks of the photos transferred, taken from their old folders' backups
// and given to the new names; a move takes them out of the old backups.
void FollowWithBackups(TransferKind kind, const std::vector<std::pair<std::string, std::string>>& moved,
                       backup::BackupStore& backups) {
    // Folder by folder, so that each backup file is read and written once.
    auto bySource = moved;
    std::stable_sort(bySource.begin(), bySource.end(), [](const auto& a, const auto& b) {
        return a.first.substr(0, a.first.rfind('/')) < b.first.substr(0, b.first.rfind('/'));
    });
    std::vector<std::pair<std::string, metadata::ExifData>> blocks;
    for (const auto& [source, target] : bySource) {
        metadata::ExifData exif;
        if (backups.GetExif(source, exif)) blocks.emplace_back(target, std::move(exif));
        if (kind == TransferKind::Move) backups.Remove(source);
    }
    for (const auto& [target, exif] : blocks) backups.SetExif(target, exif);
    backups.SaveIfDirty();
}

}  // namespace

TransferResult TransferPhotos(TransferKind kind, const std::vector<std::string>& sources,
                              const std::string& destination, backup::BackupStore& backups,
                              const TransferCallbacks& callbacks) {
    TransferResult result;
    Transfer transfer(kind, destination, callbacks);
    std::vector<std::pair<std::string, std::string>> moved;
    for (const std::string& source : sources) {
        if (callbacks.progress && callbacks.progress(source)) {
            result.aborted = true;
            break;
        }
        std::string name;
        platform::SplitPath(source, nullptr, &name);
        std::string target = destination + name;
        Step step = transfer.One(source, target, result);
        if (step == Step::Done) moved.emplace_back(source, target);
        if (step == Step::Stop) break;
    }
    FollowWithBackups(kind, moved, backups);
    return result;
}

}  // namespace folder
