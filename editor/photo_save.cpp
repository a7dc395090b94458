#include "editor/photo_save.h"

#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "editor/auto_name.h"
#include "editor/photo_rename.h"
#include "imaging/lossless_rotation.h"
#include "metadata/jpeg_file.h"
#include "platform/atomic_file.h"
#include "platform/file_status.h"

namespace editor {

namespace {

constexpr std::string_view kForbidden = "\\/:*?\"<>|";
constexpr std::uint16_t kTagExifImageWidth = 0xA002;
constexpr std::uint16_t kTagExifImageHeight = 0xA003;

// A read-only photo is made writable for the save, and a rewrite may widen
// the mode; whatever happens, the photo leaves with exactly the mode it came with.
class ModeKeeper {
public:
    ModeKeeper(const std::string& path, mode_t mode) : m_path(path), m_mode(mode) {}
    // Only where it differs: a change of mode after the rewrite was synced
    // would leave the photo's metadata to be written out once more.
    ~ModeKeeper() {
        platform::FileStatus now;
        if (!platform::GetFileStatus(m_path, now) || (now.mode & 07777) != (m_mode & 07777))
            platform::SetFileMode(m_path, m_mode);
    }

private:
    const std::string& m_path;  // follows the photo through a rename
    mode_t m_mode;
};

// Pixels turned a quarter swap the photo's sides, and the block must say so.
// Each value moves with its own format, so a LONG width stays a LONG.
bool SwapExifImageSize(metadata::ExifData& block) {
    const metadata::ExifEntry* width = block.Find(metadata::kExifIfd, kTagExifImageWidth);
    const metadata::ExifEntry* height = block.Find(metadata::kExifIfd, kTagExifImageHeight);
    if (!width || !height) return false;
    metadata::ExifEntry newWidth = *height, newHeight = *width;
    newWidth.tag = kTagExifImageWidth;
    newHeight.tag = kTagExifImageHeight;
    block.Set(newWidth);
    block.Set(newHeight);
    return true;
}

// The backup store's own writes during a photo's write leave their folder's
// sync to the photo's batch, and only then.
class StoreSyncs {
public:
    StoreSyncs(backup::BackupStore& backups, platform::FolderSyncBatch* batch)
        : m_backups(backups), m_before(backups.DeferFolderSyncsTo(batch)) {}
    ~StoreSyncs() { m_backups.DeferFolderSyncsTo(m_before); }
    StoreSyncs(const StoreSyncs&) = delete;
    StoreSyncs& operator=(const StoreSyncs&) = delete;

private:
    backup::BackupStore& m_backups;
    platform::FolderSyncBatch* m_before;
};

// The photo's own block, and whether it had one. Fields merged from a
// comment or an older segment are no block: the backed-up one goes first.
metadata::ExifData StartingBlockFrom(backup::BackupStore& backups, const std::string& path, metadata::ExifData read,
                                     bool& own) {
    own = !backup::HoldsNoExifBlock(read);
    if (own) return read;
    metadata::ExifData backedUp;
    if (!backups.GetExif(path, backedUp)) return read;
    backedUp.xmp = std::move(read.xmp);
    backedUp.iptc = std::move(read.iptc);
    return backedUp;
}

metadata::ExifData StartingBlock(backup::BackupStore& backups, const std::string& path, bool& own) {
    metadata::ExifData read;
    if (!metadata::ReadPhotoExif(path, read)) read.Clear();
    return StartingBlockFrom(backups, path, std::move(read), own);
}

std::string TrimCaption(const std::string& caption) {
    constexpr std::string_view kBlank = "\r\n\t ";
    std::size_t first = caption.find_first_not_of(kBlank);
    if (first == std::string::npos) return {};
    return caption.substr(first, caption.find_last_not_of(kBlank) - first + 1);
}

void TakeFields(metadata::ExifData& block, const SaveRequest& request) {
    block.SetCaption(TrimCaption(request.caption));
    block.SetKeywords(request.keywords);
    block.SetGrade(request.grade);
    block.SetNeedsWork(request.needsWork);
}

// The name a photo had when it was first saved stays in it for good; true when it was added.
bool KeepOriginalName(metadata::ExifData& block, const SaveRequest& request) {
    if (block.GetOriginalFileName()) return false;
    block.SetOriginalFileName(request.loadedName);
    return true;
}

class PhotoSave {
public:
    PhotoSave(const SaveRequest& request, backup::BackupStore& backups, platform::FolderSyncBatch* folderSync)
        : m_request(request), m_backups(backups), m_folderSync(folderSync), m_path(request.folder + request.loadedName) {
        m_result.name = request.loadedName;
    }

    SaveResult Run(const std::function<bool()>& confirmReadOnly);

private:
    SaveResult Fail(SaveFailure failure) {
        m_result.failure = failure;
        return m_result;
    }
    platform::FileStatus WantedTimes() const;
    // The rewritten photo takes its times and mode before it replaces the old one.
    platform::ReplaceOptions Replacing(platform::FolderSyncBatch* folderSync) const {
        return {.times = WantedTimes(), .mode = m_status.mode, .folderSync = folderSync};
    }
    void PutBackModifiedTime();
    bool Rename();
    bool PrepareTurn(int orientation, bool& blockChanged);
    bool WriteBlock();
    bool WritePixels();

    const SaveRequest& m_request;
    backup::BackupStore& m_backups;
    platform::FolderSyncBatch* m_folderSync;  // null: the save syncs its own folders
    std::string m_path;
    platform::FileStatus m_status;
    metadata::ExifData m_block;
    std::string m_photo;  // the photo's bytes, as they are to be written, when it is turned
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
    bool own = false;
    if (m_request.startingBlock) {
        m_block.CopyFrom(*m_request.startingBlock);
        own = !backup::HoldsNoExifBlock(m_block);
    } else {
        m_block = StartingBlock(m_backups, m_path, own);
    }
    // The Orientation viewers show the photo by: none when its block is gone.
    int orientation = own ? m_block.GetOrientation() : 1;
    m_result.orientation = orientation;
    bool mustWrite = KeepOriginalName(m_block, m_request);
    if (!m_result.newName.empty() && !Rename()) return m_result;
    if (m_request.rotateBy != 0 && !PrepareTurn(orientation, mustWrite)) return m_result;
    if (m_request.fieldsChanged) TakeFields(m_block, m_request);
    bool writeBlock = m_request.fieldsChanged || mustWrite;
    bool written = writeBlock ? WriteBlock() : !m_result.pixelsTurned || WritePixels();
    if (!written) {
        m_result.pixelsTurned = false;
        return m_result;
    }
    m_result.rotated = m_request.rotateBy != 0;
    m_result.fieldsWritten = m_request.fieldsChanged;
    // Unwritten, the block of a turned photo says what the photo does already.
    if (writeBlock || m_result.rotated) m_result.orientation = m_block.GetOrientation();
    return m_result;
}

// The user's turn follows the photo's Orientation, as the user saw it. It
// goes into the pixels only when a lossless transform keeps every block of
// them whole; otherwise, and whenever the transform fails (a decoder warning
// is enough), the pixels stay and the Orientation alone says the turn, which
// every current viewer honours.
bool PhotoSave::PrepareTurn(int orientation, bool& blockChanged) {
    std::string source;
    if (!ReadJpegFile(m_path, source)) {
        m_result.failure = SaveFailure::RotateFailed;
        return false;
    }
    Turn turn = ThenTurnedBy(UprightTurn(orientation), m_request.rotateBy);
    int wanted = OrientationOf(turn);
    if (!turn.IsNone() && TransformJpegData(source, turn, m_photo)) {
        m_result.pixelsTurned = true;
        wanted = 1;
        if (turn.SwapsSides()) blockChanged = SwapExifImageSize(m_block) || blockChanged;
    } else {
        m_photo = std::move(source);
    }
    if (m_block.GetOrientation() != wanted) {
        m_block.SetOrientation(wanted);
        blockChanged = true;
    }
    return true;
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
    // The rewritten photo took its times before it was renamed into place.
    if (now.modified == wanted.modified && now.modifiedNs == wanted.modifiedNs) return;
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
    platform::FolderSyncBatch ownBatch;
    platform::FolderSyncBatch* folderSync = m_folderSync ? m_folderSync : &ownBatch;
    StoreSyncs storeSyncs(m_backups, folderSync);
    bool turning = m_request.rotateBy != 0;
    // The backup hears of the new block before the photo gets it: stopped
    // in between, the program finds on loading which of the two the photo
    // holds. Without the journal the save still goes on: the photo's new
    // status time keeps an older backup record from being believed.
    std::time_t modTime = WantedTimes().modified;
    bool journaled = m_request.recordJournaled || m_backups.Intend(m_path, m_block, modTime);
    platform::ReplaceOptions replace = Replacing(folderSync);
    bool written = turning ? metadata::WritePhotoExif(m_path, m_photo, m_block, replace)
                           : metadata::WritePhotoExif(m_path, m_block, replace);
    if (!written) {
        m_backups.Abandon(m_path);
        m_result.failure = SaveFailure::WriteFailed;
        return false;
    }
    PutBackModifiedTime();
    platform::FileStatus now;
    std::int64_t changedNs = platform::GetFileStatus(m_path, now) ? now.changedNs : 0;
    m_backups.Written(m_path, m_block, modTime, changedNs, journaled);
    m_backups.SaveIfDirty();
    return true;
}

// Turned pixels under a block that needs no change: every segment stays byte for byte.
bool PhotoSave::WritePixels() {
    if (!ReplaceJpegFile(m_path, m_photo, Replacing(m_folderSync))) {
        m_result.failure = SaveFailure::RotateFailed;
        return false;
    }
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
    bool own;
    return StartingBlock(backups, path, own);
}

metadata::ExifData StartingBlock(backup::BackupStore& backups, const std::string& path, metadata::ExifData read) {
    bool own;
    return StartingBlockFrom(backups, path, std::move(read), own);
}

void PlanBlock(const SaveRequest& request, metadata::ExifData& block) {
    KeepOriginalName(block, request);
    if (request.fieldsChanged) TakeFields(block, request);
}

SaveResult SavePhoto(const SaveRequest& request, backup::BackupStore& backups,
                     const std::function<bool()>& confirmReadOnly, platform::FolderSyncBatch* folderSync) {
    return PhotoSave(request, backups, folderSync).Run(confirmReadOnly);
}

}  // namespace editor
