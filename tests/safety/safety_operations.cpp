/*
 * Prepares folders for the safety tests, runs each operation once, and says what each operation
 * may leave behind. `Prepare` sets up a folder according to the operation. A single photo gets a
 * backup file. A folder of sixteen photos can get journal records from earlier runs and stripped
 * blocks. Transfers are handed to their own preparation. `Run` then performs the operation with
 * one fresh `BackupStore` and appends that store's backup write failures to `report`. `Prepare`
 * must run on a folder before `Run`. `OldName`, `NewName`, `WantedTime`, `StrippedPhotos`,
 * `TouchedPhotos` and `Keywords` tell the checks which names, times, fields and keywords to
 * expect. `ReadFolder` takes a snapshot of every file by name.
 */
#include "tests/safety/safety_operations.h"

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

#include "backup/backup_store.h"
#include "backup/photo_repair.h"
#include "editor/batch_save.h"
#include "editor/photo_save.h"
#include "metadata/jpeg_file.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/file_status.h"
#include "tests/safety/safety_photos.h"
#include "tests/safety/transfer_operations.h"
#include "tests/support/temp_dir.h"

namespace safety {

namespace {

using namespace std::string_literals;

// The file without its EXIF segment, as a program that strips blocks leaves it.
std::string WithoutExif(const std::string& jpeg) {
    // Starts after the two-byte start-of-image marker. Each segment is 0xFF, a type byte, and a
    // big-endian length that counts itself but not the marker. Length bytes 0x00 0x10 give 16, so
    // the next segment begins at `at + 18`.
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && jpeg[at] == '\xFF') {
        std::size_t length = (std::size_t(static_cast<unsigned char>(jpeg[at + 2])) << 8) |
                             static_cast<unsigned char>(jpeg[at + 3]);
        // The `s` suffix keeps both NUL bytes in the six-character "Exif\0\0". A plain C string
        // would end at the first NUL.
        if (jpeg[at + 1] == '\xE1' && jpeg.compare(at + 4, 6, "Exif\0\0"s) == 0)
            return jpeg.substr(0, at) + jpeg.substr(at + 2 + length);
        at += 2 + length;
    }
    // If no EXIF segment turns up before a non-marker byte or the end, the bytes come back
    // unchanged.
    return jpeg;
}

// A photo saved before: its block holds its first name, so a turn alone writes no block.
std::string SavedBefore(const std::string& path) {
    testing_support::WriteFile(path, Sample());
    metadata::ExifData exif;
    metadata::ReadPhotoExif(path, exif);
    // This is the same name `OldName(Operation::Turn)` gives the photo.
    exif.SetOriginalFileName("IMG_0001.JPG");
    metadata::WritePhotoExif(path, exif);
    return testing_support::ReadFile(path);
}

// The folder's backup file, holding the photo's block as its first scan took it.
void BackUp(const std::string& path, const std::string& cameraPhoto) {
    // Reading through a scratch copy lets the backup be written before any photo exists at `path`,
    // which is the order `Prepare` uses for Repair.
    std::string scratch = path + ".scan";
    testing_support::WriteFile(scratch, cameraPhoto);
    metadata::ExifData exif;
    metadata::ReadPhotoExif(scratch, exif);
    std::filesystem::remove(scratch);
    backup::BackupStore store;
    store.SetExif(path, exif);
    // Only the whole seconds of `kPhotoTime` go into the backup.
    store.SetModTime(path, kPhotoTime.tv_sec);
    store.Save();
}

// The folder of the journal operations: photos enough that one save's record
// stays far under a quarter of the backup file, so no save merges it.
constexpr int kFolderPhotos = 16;
// Each set is keywords, caption and grade, in the order `FieldsOf` fills them. A ';' separates two
// keywords, so "Harbour" and "Boats" can each be searched.
const PhotoFields kPrepared{"Meadow", "First light", "1"};
const PhotoFields kEarlierSave{"Harbour;Boats", "Evening tide", "3"};
const PhotoFields kNeverWritten{"Lighthouse", "Storm coming", "2"};
const PhotoFields kSavedThenStripped{"Dunes", "Wind on the sand", "5"};
const PhotoFields kBatch{"Regatta;Sails", "Sails at noon", "4"};

// Pads the number to four digits: 3 gives "DSC_0003.JPG".
std::string FolderPhoto(int number) {
    std::string digits = std::to_string(number);
    return "DSC_" + std::string(4 - digits.size(), '0') + digits + ".JPG";
}

// The sample as a photo captioned long ago: the same bytes for every photo of the folder.
const std::string& PreparedPhoto() { return PhotoWith(kPrepared); }

// The folder as its first scan leaves it: every photo, and a backup file of them all.
void PrepareFolder(const std::string& folder) {
    // The photos are named in order, DSC_0001.JPG through DSC_0016.JPG, each with the same
    // prepared bytes, and then backed up together.
    std::vector<std::string> names;
    for (int number = 1; number <= kFolderPhotos; ++number) names.push_back(FolderPhoto(number));
    for (const std::string& name : names) PutPhoto(folder + name, PreparedPhoto());
    BackUpPhotos(folder, names);
}

// A request that changes only the three fields: no rename, no turn, and `needsWork` left at its
// default.
editor::SaveRequest FieldsRequest(const std::string& folder, const std::string& name, const PhotoFields& fields) {
    editor::SaveRequest request;
    request.folder = folder;
    request.loadedName = name;
    request.fieldsChanged = true;
    request.keywords = fields.keywords;
    request.caption = fields.caption;
    request.grade = fields.grade;
    return request;
}

// A save of an earlier run whose store never read the folder: its record
// stays in the journal, as a `vantelo-cli set` leaves it.
void SaveEarlier(const std::string& folder, const std::string& name, const PhotoFields& fields) {
    backup::BackupStore store;
    // The result is not checked: only what the save leaves in the folder matters.
    editor::SavePhoto(FieldsRequest(folder, name, fields), store, [] { return true; });
}

// A save of an earlier run stopped after its record went into the journal,
// before the photo was replaced.
void IntendEarlier(const std::string& folder, const std::string& name, const PhotoFields& fields) {
    backup::BackupStore store;
    metadata::ExifData exif;
    metadata::ReadPhotoExif(folder + name, exif);
    SetFields(exif, fields);
    // The first name is set to the photo's own name, matching the record a full save would have
    // made.
    exif.SetOriginalFileName(name);
    // Only the intention is recorded, with the prepared time. The photo itself keeps its prepared
    // bytes.
    store.Intend(folder + name, exif, kPhotoTime.tv_sec);
}

// The photos a batch saves, as `vantelo-cli set --keywords --caption --grade`
// saves them: each from the photo's own block, or from the backup's for a
// photo that lost it; the records of a run go into the journal with one
// sync, then its photos are written several at a time.
bool SaveBatch(const std::string& folder, backup::BackupStore& backups, std::string& report) {
    bool ok = true;
    // The callback's `id` is the index passed to `Add`, so it names the photo in this list
    // directly.
    const std::vector<std::string> names = {FolderPhoto(1), FolderPhoto(2), FolderPhoto(3), FolderPhoto(4)};
    editor::BatchSave batch(backups, true,
                            [&](std::size_t id, const editor::SaveResult& result,
                                const std::vector<backup::BackupWriteFailure>& backupFailures) {
                                if (result.Ok() && backupFailures.empty()) return;
                                // The failure enum is reported as its number, which keeps the
                                // report short and stable.
                                report += names[id] + " failed at step " +
                                          std::to_string(static_cast<int>(result.failure)) + "\n";
                                ok = false;
                            });
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string path = folder + names[i];
        batch.WaitFor(path);
        metadata::ExifData read;
        platform::FileStatus status;
        // `status` supplies the modification time handed to `Add`, which the batch checks expect
        // to see kept.
        if (!metadata::ReadPhotoExif(path, read, &status)) {
            report += names[i] + " cannot be read\n";
            ok = false;
            continue;
        }
        metadata::ExifData start = batch.StartingBlock(path, std::move(read));
        editor::SaveRequest request = FieldsRequest(folder, names[i], kBatch);
        // `needsWork` comes from the starting block, so the batch leaves that flag as the photo
        // had it.
        request.needsWork = start.GetNeedsWork().value_or(false);
        batch.Add(std::move(request), std::move(start), status.modified, i);
    }
    // `Finish` comes first, then `SaveIfDirty`, so the backup is written after every photo of the
    // batch.
    batch.Finish();
    backups.SaveIfDirty();
    return ok;
}

// For example, a failure value of 3 gives "save failed at step 3".
std::string FailedStep(const char* what, const editor::SaveResult& result) {
    return std::string(what) + " failed at step " + std::to_string(static_cast<int>(result.failure));
}

// The window's save with everything in it: a new name, a turn and the fields.
bool SaveEverything(const std::string& folder, backup::BackupStore& backups, std::string& report) {
    editor::SaveRequest request;
    request.folder = folder;
    // Renames "IMG_0001.JPG" to "Harbour at dusk.jpg" in the same save that turns it and writes
    // its fields.
    request.loadedName = OldName(Operation::Save);
    request.renameEnabled = true;
    request.typedName = NewName(Operation::Save);
    request.rotateBy = 90;
    request.fieldsChanged = true;
    request.keywords = "Harbour;Boats";
    request.caption = "Evening tide";
    request.grade = "3";
    // `kSaveTime` is the time `WantedTime(Operation::Save)` expects the photo to carry afterwards.
    request.modified = kSaveTime.tv_sec;
    editor::SaveResult result = editor::SavePhoto(request, backups, [] { return true; });
    if (!result.Ok()) report = FailedStep("save", result);
    return result.Ok();
}

// A turn of a photo saved before: only the transform writes.
bool TurnOnly(const std::string& folder, backup::BackupStore& backups, std::string& report) {
    editor::SaveRequest request;
    request.folder = folder;
    request.loadedName = OldName(Operation::Turn);
    request.rotateBy = 90;
    // Asking for `kPhotoTime` makes the turned photo keep its prepared time.
    request.modified = kPhotoTime.tv_sec;
    editor::SaveResult result = editor::SavePhoto(request, backups, [] { return true; });
    // Success also needs `rotated` true and `fieldsWritten` false. The block already holds its
    // first name from `SavedBefore`, so nothing else should be written.
    bool ok = result.Ok() && result.rotated && !result.fieldsWritten;
    if (!ok) report = FailedStep("turn", result);
    return ok;
}

// The stripped photo given its block back from the backup.
bool RepairStripped(const std::string& path, backup::BackupStore& backups, std::string& report) {
    metadata::ExifData block;
    backups.GetExif(path, block);
    // Only `Repaired` counts as success. `SaveIfDirty` still runs afterwards in every case.
    bool ok = backup::RepairPhoto(path, block, backups) == backup::RepairOutcome::Repaired;
    if (!ok) report = "repair failed";
    backups.SaveIfDirty();
    return ok;
}

// Changes the caption in the store alone. The photo's bytes stay untouched, and the result is that
// of `Save`.
bool BackUpAgain(const std::string& path, backup::BackupStore& backups) {
    metadata::ExifData block;
    backups.GetExif(path, block);
    block.SetCaption("Backed up again");
    backups.SetExif(path, block);
    return backups.Save();
}

bool SaveIntoJournal(const std::string& folder, backup::BackupStore& backups, std::string& report) {
    // Saves the earlier-save fields over DSC_0001.JPG.
    editor::SaveRequest request = FieldsRequest(folder, OldName(Operation::JournalSave), kEarlierSave);
    editor::SaveResult result = editor::SavePhoto(request, backups, [] { return true; });
    if (!result.Ok()) report = FailedStep("save", result);
    return result.Ok();
}

}  // namespace

std::string_view OperationName(Operation operation) {
    switch (operation) {
        case Operation::Save: return "save";
        case Operation::Turn: return "turn";
        case Operation::Repair: return "repair";
        case Operation::BackupSave: return "backup";
        case Operation::JournalSave: return "journal";
        case Operation::BatchSave: return "batch";
        case Operation::WriterBatch: return "writers";
        case Operation::JournalMerge: return "merge";
        case Operation::Copy: return "copy";
        case Operation::Move: return "move";
        case Operation::MoveAcross: return "across";
    }
    // Reached only for a value outside the enumerators, and gives an empty name.
    return {};
}

// Searches the three lists in turn and takes the first operation whose name matches. `out` is
// untouched when nothing matches.
bool OperationByName(std::string_view name, Operation& out) {
    for (Operation operation : kOperations)
        if (OperationName(operation) == name) {
            out = operation;
            return true;
        }
    for (Operation operation : kJournalOperations)
        if (OperationName(operation) == name) {
            out = operation;
            return true;
        }
    for (Operation operation : kTransferOperations)
        if (OperationName(operation) == name) {
            out = operation;
            return true;
        }
    return false;
}

std::string OldName(Operation operation) {
    if (IsTransfer(operation)) return TransferredPhotos().front();
    for (Operation journal : kJournalOperations)
        if (operation == journal) return FolderPhoto(1);
    // Repair uses a name of its own, IMG_0002.JPG. Every other single-photo operation uses
    // IMG_0001.JPG.
    return operation == Operation::Repair ? "IMG_0002.JPG" : "IMG_0001.JPG";
}

// Only Save renames, so every other operation keeps its old name.
std::string NewName(Operation operation) { return operation == Operation::Save ? "Harbour at dusk.jpg" : OldName(operation); }

timespec WantedTime(Operation operation) { return operation == Operation::Save ? kSaveTime : kPhotoTime; }

void Prepare(Operation operation, const std::string& folder) {
    if (IsTransfer(operation)) return PrepareTransfer(operation, folder);
    switch (operation) {
        case Operation::JournalSave: PrepareFolder(folder); return;
        case Operation::BatchSave:
        case Operation::WriterBatch:
            PrepareFolder(folder);
            SaveEarlier(folder, FolderPhoto(1), kEarlierSave);
            // Only BatchSave strips photo 3, so its batch must start that photo from the backup.
            // WriterBatch keeps every block.
            if (operation == Operation::BatchSave) StripPhoto(folder + FolderPhoto(3));
            return;
        case Operation::JournalMerge:
            PrepareFolder(folder);
            // Photo 1 is saved, photo 2 only intended, and photo 3 saved and then stripped, all
            // before the merge runs.
            SaveEarlier(folder, FolderPhoto(1), kEarlierSave);
            IntendEarlier(folder, FolderPhoto(2), kNeverWritten);
            SaveEarlier(folder, FolderPhoto(3), kSavedThenStripped);
            StripPhoto(folder + FolderPhoto(3));
            return;
        default: break;
    }
    std::string path = folder + OldName(operation);
    // Turn starts from a photo saved before, so the turn alone writes no block. The others start
    // from the bare sample.
    std::string photo = operation == Operation::Turn ? SavedBefore(path) : Sample();
    if (operation != Operation::Repair) {
        PutPhoto(path, photo);
        AfterLastChangeOf(path);
        BackUp(path, photo);
        return;
    }
    // Stripped after its backup was written, as another program strips it:
    // before, the backup would vouch for the stripped photo as unchanged.
    BackUp(path, photo);
    PutPhoto(path, WithoutExif(photo));
}

bool Run(Operation operation, const std::string& folder, std::string& report) {
    // One store per run, so the failures gathered at the end belong to this run alone.
    backup::BackupStore backups;
    std::string path = folder + OldName(operation);
    bool ok = false;
    switch (operation) {
        case Operation::Save: ok = SaveEverything(folder, backups, report); break;
        case Operation::Turn: ok = TurnOnly(folder, backups, report); break;
        case Operation::Repair: ok = RepairStripped(path, backups, report); break;
        case Operation::BackupSave: ok = BackUpAgain(path, backups); break;
        case Operation::JournalSave: ok = SaveIntoJournal(folder, backups, report); break;
        case Operation::BatchSave:
        case Operation::WriterBatch: ok = SaveBatch(folder, backups, report); break;
        case Operation::JournalMerge:
            // The merge works on the folder set here.
            backups.SetFolder(folder);
            ok = backups.Merge();
            break;
        case Operation::Copy:
        case Operation::Move:
        case Operation::MoveAcross: ok = RunTransfer(operation, folder, backups, report); break;
    }
    for (const auto& failure : backups.TakeWriteFailures()) report += "backup not written: " + failure.reason + "\n";
    return ok;
}

// A missing field becomes "", so an absent field and an empty one compare equal.
PhotoFields FieldsOf(const metadata::ExifData& exif) {
    return {exif.GetKeywords().value_or(""), exif.GetCaption().value_or(""), exif.GetGrade().value_or("")};
}

// For example: keywords "Meadow", caption "First light", grade "1".
std::string Describe(const PhotoFields& fields) {
    return "keywords \"" + fields.keywords + "\", caption \"" + fields.caption + "\", grade \"" + fields.grade + "\"";
}

// Maps each stripped photo to the field sets it may rightly be listed with. BatchSave allows
// `kPrepared` or `kBatch`, because a disturbed batch may or may not have reached photo 3.
std::map<std::string, std::vector<PhotoFields>> StrippedPhotos(Operation operation) {
    switch (operation) {
        case Operation::Repair: {
            metadata::ExifData sample;
            metadata::ReadPhotoExif(testing_support::TestDataPath("cameras/Canon_40D.jpg"), sample);
            return {{OldName(operation), {FieldsOf(sample)}}};
        }
        case Operation::BatchSave: return {{FolderPhoto(3), {kPrepared, kBatch}}};
        case Operation::JournalMerge: return {{FolderPhoto(3), {kSavedThenStripped}}};
        case Operation::Copy:
        case Operation::Move:
        case Operation::MoveAcross: {
            const std::string stripped = TransferredPhotos().back();
            return {{stripped, {TransferredFields(stripped)}}};
        }
        default: return {};
    }
}

std::vector<std::string> TouchedPhotos(Operation operation) {
    switch (operation) {
        // Both names are returned. The later-save check skips whichever one is not listed.
        case Operation::Save: return {OldName(operation), NewName(operation)};
        case Operation::BatchSave:
        case Operation::WriterBatch: return {FolderPhoto(1), FolderPhoto(2), FolderPhoto(3), FolderPhoto(4)};
        case Operation::JournalMerge: return {FolderPhoto(1), FolderPhoto(2), FolderPhoto(3)};
        case Operation::Copy:
        case Operation::Move:
        case Operation::MoveAcross: return TransferredPhotos();
        default: return {OldName(operation)};
    }
}

std::vector<std::string> Keywords(Operation operation) {
    switch (operation) {
        case Operation::Save: return {"Harbour", "Boats"};
        case Operation::JournalSave:
        case Operation::BatchSave:
        case Operation::WriterBatch:
        // The first keyword of each of the five field sets, so a search for each one must find
        // exactly the photos that hold it.
        case Operation::JournalMerge: return {"Meadow", "Harbour", "Lighthouse", "Dunes", "Regatta"};
        case Operation::Copy:
        case Operation::Move:
        case Operation::MoveAcross: return {"Orchard", "Quay", "Ferry", "Glacier"};
        // Turn, Repair and BackupSave give no keywords, so no search runs for them.
        default: return {};
    }
}

FolderState ReadFolder(const std::string& folder) {
    FolderState state;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        state[entry.path().filename()] = testing_support::ReadFile(entry.path());
    return state;
}

}  // namespace safety
