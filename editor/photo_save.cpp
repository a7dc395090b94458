#include "editor/photo_save.h"

#include "backup/backup_store.h"
#include "editor/auto_name.h"
#include "editor/photo_rename.h"
#include "metadata/jpeg_file.h"
#include "platform/atomic_file.h"
#include "platform/file_status.h"
#include "preview/lossless_rotation.h"

namespace editor {

namespace {

constexpr std::string_view kForbidden = "\\/:*?\"<>|";
constexpr std::uint16_t kTagOrientation = 0x0112;

// A read-only photo is made writable for the save, and a rewrite may widen
// the mode; whatever happens, the photo leaves with exactly the mode it came with.
class ModeKeeper {
public:
    ModeKeeper(const std::string& path, mode_t mode) : m_path(path), m_mode(mode) {}
    ~ModeKeeper() { platform::SetFileMode(m_path, m_mode); }

private:
    const std::string& m_path;  // follows the photo through a rename
    mode_t m_mode;
};

// Once the pixels are turned, an orientation other than "as stored" would
// make every viewer that honours it turn the photo once more. `always`: the
// file's tag said otherwise, even if the block the save starts from lacks it.
bool ResetOrientation(metadata::ExifData& block, bool always) {
    const metadata::ExifEntry* entry = block.Find(metadata::kIfd0, kTagOrientation);
    if (!entry && !always) return false;
    std::string one = block.IsBigEndian() ? std::string("\0\1", 2) : std::string("\1\0", 2);
    if (entry && entry->format == metadata::kShort && entry->count == 1 && entry->value == one) return false;
    block.Set({metadata::kIfd0, kTagOrientation, metadata::kShort, 1, one});
    return true;
}

std::string TrimCaption(const std::string& caption) {
    constexpr std::string_view kBlank = "\r\n\t ";
    std::size_t first = caption.find_first_not_of(kBlank);
    if (first == std::string::npos) return {};
    return caption.substr(first, caption.find_last_not_of(kBlank) - first + 1);
}

class PhotoSave {
public:
    PhotoSave(const SaveRequest& request, backup::BackupStore& backups)
        : m_request(request), m_backups(backups), m_path(request.folder + request.loadedName) {
        m_result.name = request.loadedName;
    }

    SaveResult Run(const std::function<bool()>& confirmReadOnly);

private:
    SaveResult Fail(SaveFailure failure) {
        m_result.failure = failure;
        return m_result;
    }
    platform::FileStatus WantedTimes() const;
    void PutBackModifiedTime();
    bool Rename();
    bool WriteBlock();

    const SaveRequest& m_request;
    backup::BackupStore& m_backups;
    std::string m_path;
    platform::FileStatus m_status;
    metadata::ExifData m_block;
    Turn m_turn;  // applied to the pixels on writing
    SaveResult m_result;
};

SaveResult PhotoSave::Run(const std::function<bool()>& confirmReadOnly) {
    m_result.newName = NewFileName(m_request);
    if (m_result.newName == ".") return Fail(SaveFailure::InvalidName);
    if (!platform::GetFileStatus(m_path, m_status)) return Fail(SaveFailure::Inaccessible);
    ModeKeeper mode(m_path, m_status.mode);
    if (m_status.readOnly) {
        if (!confirmReadOnly()) return Fail(SaveFailure::ReadOnlyDeclined);
        if (!platform::ClearReadOnly(m_path)) return Fail(SaveFailure::ReadOnlyStuck);
    }
    m_block = StartingBlock(m_backups, m_path);
    // The name a photo had when it was first saved stays in it for good.
    bool mustWrite = false;
    if (!m_block.GetOriginalFileName()) {
        m_block.SetOriginalFileName(m_request.loadedName);
        mustWrite = true;
    }
    if (!m_result.newName.empty() && !Rename()) return m_result;
    // What the user saw is what is written: a photo rewritten anyway gets its
    // pixels upright with Orientation 1, so that viewers ignoring the tag show
    // it the same; the tag alone is no reason to rewrite it.
    m_turn = ThenTurnedBy(UprightTurn(m_request.orientation), m_request.rotateBy);
    bool turnPixels = m_request.rotateBy != 0 || (!m_turn.IsNone() && (m_request.fieldsChanged || mustWrite));
    if (!turnPixels) m_turn = {};
    if (turnPixels) mustWrite = ResetOrientation(m_block, m_request.orientation != 1) || mustWrite;
    if (m_request.fieldsChanged) {
        m_block.SetCaption(TrimCaption(m_request.caption));
        m_block.SetKeywords(m_request.keywords);
        m_block.SetGrade(m_request.grade);
        m_block.SetNeedsWork(m_request.needsWork);
    }
    bool writeBlock = m_request.fieldsChanged || mustWrite;
    // The rewritten photo takes its times and mode before it replaces the old one.
    platform::KeepOnReplace keep(m_path, WantedTimes(), m_status.mode);
    if (turnPixels && !writeBlock) {
        if (!RotateJpegFile(m_path, m_request.rotateBy)) return Fail(SaveFailure::RotateFailed);
        m_result.rotated = true;
        PutBackModifiedTime();
    } else if (writeBlock) {
        if (!WriteBlock()) return m_result;
        m_result.rotated = turnPixels;
        m_result.fieldsWritten = m_request.fieldsChanged;
    }
    return m_result;
}

platform::FileStatus PhotoSave::WantedTimes() const {
    platform::FileStatus times = m_status;
    std::time_t wanted = m_request.modified ? m_request.modified : m_status.modified;
    // The time read at the start is exact to the nanosecond; keep it when it is the one wanted.
    times.modifiedNs = wanted == m_status.modified ? m_status.modifiedNs : 0;
    times.modified = wanted;
    return times;
}

// For a rename, and for a rewrite whose temporary file could not take the times.
void PhotoSave::PutBackModifiedTime() {
    platform::FileStatus now;
    if (!platform::GetFileStatus(m_path, now)) return;
    platform::FileStatus wanted = WantedTimes();
    now.modified = wanted.modified;
    now.modifiedNs = wanted.modifiedNs;
    platform::SetFileTimes(m_path, now);
}

bool PhotoSave::Rename() {
    switch (RenamePhotoFile(m_request.folder, m_request.loadedName, m_result.newName)) {
        case RenameResult::Duplicate: m_result.failure = SaveFailure::DuplicateName; return false;
        case RenameResult::Failed: m_result.failure = SaveFailure::RenameFailed; return false;
        case RenameResult::Renamed: break;
    }
    std::string newPath = m_request.folder + m_result.newName;
    m_backups.Rename(m_path, newPath);
    m_path = newPath;
    m_result.name = m_result.newName;
    m_result.renamed = true;
    PutBackModifiedTime();
    return true;
}

// A turn and the new block go into the photo in one write, so that a
// failure leaves the photo as it was and the save costs one rewrite.
bool PhotoSave::WriteBlock() {
    // The photo and the backup file beside it reach the disk with one folder sync.
    platform::FolderSyncBatch folderSync;
    bool written;
    if (!m_turn.IsNone()) {
        std::string turned;
        if (!ReadTransformedJpeg(m_path, m_turn, turned)) {
            m_result.failure = SaveFailure::RotateFailed;
            return false;
        }
        written = metadata::WritePhotoExif(m_path, turned, m_block);
    } else {
        written = metadata::WritePhotoExif(m_path, m_block);
    }
    if (!written) {
        m_result.failure = SaveFailure::WriteFailed;
        return false;
    }
    m_backups.SetExif(m_path, m_block);
    m_backups.SaveIfDirty();
    PutBackModifiedTime();
    return true;
}

}  // namespace

bool ContainsForbiddenCharacter(std::string_view text) { return text.find_first_of(kForbidden) != std::string_view::npos; }

std::string NewFileName(const SaveRequest& request) {
    // A name the user left as it was is never touched, even where the clean-up
    // would change it (letters beyond ASCII, say).
    if (!request.renameEnabled || request.typedName == request.loadedName) return {};
    std::string name = request.typedName;
    if (name.find('.') == std::string::npos) name += ".jpg";
    CleanFileName(name, request.stripSeparators, request.limit64);
    if (name == request.loadedName) return {};
    // A dot-name would hide the photo from every listing.
    if (name.empty() || name.front() == '.') return ".";
    return name;
}

metadata::ExifData StartingBlock(backup::BackupStore& backups, const std::string& path) {
    metadata::ExifData block;
    if (!backups.GetExif(path, block)) {
        block.Clear();
        if (!metadata::ReadPhotoExif(path, block)) block.Clear();
    }
    return block;
}

SaveResult SavePhoto(const SaveRequest& request, backup::BackupStore& backups,
                     const std::function<bool()>& confirmReadOnly) {
    return PhotoSave(request, backups).Run(confirmReadOnly);
}

}  // namespace editor
