#pragma once
// Writing a file whole: the content goes to an exclusively created temporary
// file beside the target, is flushed to disk, and only then renamed over the
// target. A crash or a full disk leaves the old file or the new one, never a
// file cut short.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "platform/file_status.h"
#include "platform/input_file.h"

namespace platform {

class FolderSyncBatch;

// What a commit does beside putting the new content in the target's place.
struct ReplaceOptions {
    // The access and modification times (to the nanosecond) and permission
    // bits the file is to have. They go on the temporary file before the
    // rename, which keeps them, so that a crash at any moment leaves the old
    // file with its own or the new one with these: never the new content with
    // the time of the write. Best effort: a failure leaves the put-back after
    // the rename to the caller.
    std::optional<FileStatus> times = std::nullopt;
    std::optional<mode_t> mode = std::nullopt;
    // Takes the sync of the file's folder; null: the folder is synced at once.
    FolderSyncBatch* folderSync = nullptr;
};

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // discards an uncommitted temporary file
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates "<target>.tmp" (or "<target>.tmp1", ... when that name is taken).
    // The temporary file takes the permission bits of an existing target.
    // A target that is a symbolic link stands for the file it leads to: the
    // temporary file goes beside that file and replaces it, and the link
    // stays. A link that leads nowhere (dangling, a loop) fails here.
    bool Open(const std::string& target);
    bool Write(const void* data, std::size_t size);
    bool Write(std::string_view data) { return Write(data.data(), data.size()); }
    // Appends the rest of `source`, from where it stands to its end. Afterwards
    // the source stands where the copy stopped: short of its size when it
    // could not be read to the end. False when a write failed.
    bool CopyRest(InputFile& source);

    // fsync, then rename over the target. A read-only target is refused and
    // left as it is. On any failure the temporary file is removed. The
    // temporary file first takes the times and mode `options` ask for.
    bool Commit(const ReplaceOptions& options = {});
    void Discard();
    // The modification time (nanoseconds since the epoch) the file is to
    // carry from its rename on; a commit that cannot give it fails.
    void SetModifiedTime(std::int64_t ns) { m_modifiedNs = ns; }
    // Hands what is buffered to the temporary file, so that it can be read
    // back before it is committed.
    bool Flush();

    const std::string& TempPath() const { return m_temp; }
    const std::string& LastError() const { return m_error; }
    // After a Commit: the file that took the target's name, to tell it from
    // one another program may have put there since.
    const FileIdentity& Committed() const { return m_committed; }

private:
    void Keep(const ReplaceOptions& options);

    int m_fd = -1;
    bool m_failed = false;
    std::string m_final;   // the file replaced: the target, or where its link leads
    std::string m_temp;
    std::string m_buffer;
    std::string m_error;
    FileIdentity m_committed;
    std::int64_t m_modifiedNs = -1;  // none asked for
};

// The folders of files renamed into place whose sync waits for the end of a
// larger job: a save that replaces a photo and then its folder's backup file
// waits for one folder sync instead of two. Each file's content is still
// synced before its rename, so a crash before the batch ends leaves every
// file old or new, whole; only the renames may not have reached the disk.
class FolderSyncBatch {
public:
    FolderSyncBatch() = default;
    ~FolderSyncBatch();  // syncs each folder named, once
    FolderSyncBatch(const FolderSyncBatch&) = delete;
    FolderSyncBatch& operator=(const FolderSyncBatch&) = delete;

    // The folder that holds `path`, for a file just renamed into it.
    void Defer(const std::string& path);
    // The same for a folder named by the caller, from TakeFolders say.
    void DeferFolder(std::string folder);
    // The folders to sync so far, which this batch then leaves alone: a
    // thread of a larger job hands them to the thread that ends the job.
    std::vector<std::string> TakeFolders() { return std::exchange(m_folders, {}); }

private:
    std::vector<std::string> m_folders;
};

// Syncs the folder that holds `path`, so that a file just created there, or
// renamed into it, keeps its name through a crash.
void SyncFolderOf(const std::string& path);

// Writes data to path through an AtomicFile.
bool WriteFileAtomically(const std::string& path, std::string_view data, const ReplaceOptions& options = {});

// Reads the whole file; false when it cannot be opened or read, or is larger than maxSize.
// Only a regular file is read: anything else (a named pipe) is refused without waiting.
bool ReadWholeFile(const std::string& path, std::string& out, std::size_t maxSize);

// Reads the first maxSize bytes of a regular file (all of a smaller one); false
// when it cannot be opened or is no regular file.
bool ReadFileStart(const std::string& path, std::string& out, std::size_t maxSize);

}  // namespace platform
