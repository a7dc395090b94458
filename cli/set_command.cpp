// vantelo-cli set: the fields of the editing form written into photos by the
// window's save: the first file name stored on the first save, the
// modification time and read-only state kept, the folder's backup following.
#include "backup/backup_store.h"
#include "cli/backup_failures.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/photo_batch.h"
#include "editor/photo_fields.h"
#include "cli/photo_saving.h"
#include "editor/batch_save.h"
#include "editor/photo_save.h"
#include "metadata/jpeg_file.h"
#include "platform/file_status.h"
#include "metadata/caption_lines.h"

namespace cli {

namespace {

// The form as the user leaves it: what the photo holds, with the fields the
// command line names typed over it.
editor::PhotoFields WantedFields(const SetOptions& options, editor::PhotoFields fields) {
    if (options.keywords) fields.keywords = *options.keywords;
    // Typed into the form, a line break is stored as CR LF.
    if (options.caption) fields.caption = metadata::CaptionWithCrLf(*options.caption);
    if (options.grade) fields.grade = *options.grade;
    if (options.needsWork) fields.needsWork = *options.needsWork;
    return fields;
}

editor::SaveRequest FieldsRequest(const PhotoPath& photo, const editor::PhotoFields& fields, const AppSettings& settings) {
    editor::SaveRequest request;
    request.folder = photo.folder;
    request.loadedName = photo.name;
    request.limit64 = settings.m_bLimit64;
    request.fieldsChanged = true;
    request.keywords = fields.keywords;
    request.caption = fields.caption;
    request.grade = fields.grade;
    request.needsWork = fields.needsWork;
    return request;
}

}  // namespace

int RunSet(const SetOptions& options, const AppSettings& settings, Console& console) {
    backup::BackupStore backups;
    // Each save starts from the photo's own block and puts its record in the
    // folder's journal: the backup file is read only for a photo whose block
    // is gone, so a save costs the same in a folder of any size.
    std::vector<PhotoPath> photos = ExistingPhotos(options.photos, console);
    console.Progress().Start("Saving", static_cast<int>(photos.size()));
    editor::BatchSave batch(backups, options.force,
                            [&](std::size_t id, const editor::SaveResult& result,
                                const std::vector<backup::BackupWriteFailure>& backupFailures) {
                                ReportSave(photos[id].given, result, backupFailures, console);
                                console.Progress().Step(photos[id].given);
                            });
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const PhotoPath& photo = photos[i];
        batch.WaitFor(photo.Full());
        metadata::ExifData read;
        platform::FileStatus status;
        if (!metadata::ReadPhotoExif(photo.Full(), read, &status)) {
            console.Fail(photo.given, "cannot be read as a JPEG photo");
            console.Progress().Step(photo.given);
            continue;
        }
        metadata::ExifData start = batch.StartingBlock(photo.Full(), std::move(read));
        editor::PhotoFields loaded = editor::FieldsOf(start);
        editor::PhotoFields wanted = WantedFields(options, loaded);
        // As in the window, a photo whose fields stay as they are is not saved at all.
        if (wanted == loaded) {
            console.Progress().Step(photo.given);
            continue;
        }
        batch.Add(FieldsRequest(photo, wanted, settings), std::move(start), status.modified, i);
    }
    batch.Finish();
    console.Progress().Clear();
    SaveBackups(backups, console);
    return console.ExitCode();
}

}  // namespace cli
