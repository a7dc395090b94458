#include "folder/photo_file_transfer.h"

#include <cerrno>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/file_ops.h"
#include "platform/file_status.h"
#include "platform/input_file.h"

namespace folder {

bool CopyPhotoFile(const std::string& source, const std::string& target, std::string& reason) {
    platform::InputFile in(1 << 20);
    if (!in.Open(source)) {
        reason = "the photo cannot be read";
        return false;
    }
    const platform::FileStatus& status = in.Status();
    platform::AtomicFile out;
    if (!out.Open(target)) {
        reason = out.LastError();
        return false;
    }
    if (!out.CopyRest(in)) {
        reason = out.LastError();
        return false;
    }
    // A read error looks like the end of the file: a copy cut short must not take the name.
    if (in.Offset() != static_cast<std::uint64_t>(status.size)) {
        reason = "the photo could not be read to its end";
        return false;
    }
    // On the temporary file before the rename, so that the copy never has the
    // time of its writing; put back after it too, should that have failed.
    if (!out.Commit({.times = status, .mode = status.mode})) {
        reason = out.LastError();
        return false;
    }
    platform::SetFileMode(target, status.mode & 07777);
    platform::SetFileTimes(target, status);
    return true;
}

bool MovePhotoFile(const std::string& source, const std::string& target, bool replace, bool& arrived,
                   std::string& reason) {
    arrived = false;
    if (replace && platform::IsReadOnly(target)) {
        reason = "the file in the destination is read-only";
        return false;
    }
    if (replace ? platform::ReplaceFile(source, target) : platform::MoveFile(source, target)) {
        arrived = true;
        return true;
    }
    if (errno != EXDEV) {
        reason = std::strerror(errno);
        return false;
    }
    if (!CopyPhotoFile(source, target, reason)) return false;
    arrived = true;
    if (!platform::DeleteFile(source)) {
        reason = "copied, but the original could not be removed";
        return false;
    }
    return true;
}

}  // namespace folder
