// vantelo-cli set: the fields of the editing form written into photos by the
// window's save: the first file name stored on the first save, the
// modification time and read-only state kept, the folder's backup following.
#include "backup/backup_store.h"
#include "cli/backup_failures.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/photo_batch.h"
#include "cli/photo_fields.h"
#include "editor/photo_save.h"
#include "metadata/jpeg_file.h"
#include "platform/atomic_file.h"
#include "platform/file_status.h"
#include "cli/photo_saving.h"
#include "preview/photo_info.h"

namespace cli {

namespace {

// The form as the user leaves it: what the photo holds, with the fields the
// command line names typed over it.
PhotoFields WantedFields(const SetOptions& options, PhotoFields fields) {
    if (options.keywords) fields.keywords = *options.keywords;
    // Typed into the form, a line break is stored as CR LF.
    if (options.caption) fields.caption = CaptionWithCrLf(*options.caption);
    if (options.grade) fields.grade = *options.grade;
    if (options.needsWork) fields.needsWork = *options.needsWork;
    return fields;
}

editor::SaveRequest FieldsRequest(const PhotoPath& photo, const PhotoFields& fields, const AppSettings& settings) {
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


// Saves a run of photos of one folder: their records go into the folder's
// journal with one sync, then the photos are written, their folder synced
// once at the end. Stopped at any point, the journal says no more than the
// photos that do not hold its records show up on loading.
class SaveRun {
public:
    SaveRun(const SetOptions& options, backup::BackupStore& backups, Console& console)
        : m_options(options), m_backups(backups), m_console(console) {}

    void Add(const PhotoPath& photo, editor::SaveRequest request, metadata::ExifData block, std::time_t modTime) {
        if (!m_saves.empty() && (m_saves.front().photo->folder != photo.folder || m_saves.size() == kRunLength))
            Flush();
        editor::PlanBlock(request, block);
        m_intents.push_back({photo.Full(), std::move(block), request.modified ? request.modified : modTime});
        request.recordJournaled = true;
        m_saves.push_back({&photo, std::move(request)});
    }

    void Flush() {
        if (m_saves.empty()) return;
        platform::FolderSyncBatch folderSync;
        bool journaled = m_backups.Intend(m_intents);
        for (std::size_t i = 0; i < m_saves.size(); ++i) {
            Save& save = m_saves[i];
            save.request.recordJournaled = journaled;
            save.request.startingBlock = &m_intents[i].exif;
            SaveOnePhoto(save.request, m_backups, m_options.force, save.photo->given, m_console);
            m_console.Progress().Step(save.photo->given);
        }
        m_saves.clear();
        m_intents.clear();
    }

private:
    // Long enough that the journal's sync costs little beside the photos'
    // own, short enough that little memory holds the planned blocks.
    static constexpr std::size_t kRunLength = 64;
    struct Save {
        const PhotoPath* photo;
        editor::SaveRequest request;
    };
    const SetOptions& m_options;
    backup::BackupStore& m_backups;
    Console& m_console;
    std::vector<Save> m_saves;
    std::vector<backup::BackupStore::Intent> m_intents;
};

}  // namespace

int RunSet(const SetOptions& options, const AppSettings& settings, Console& console) {
    backup::BackupStore backups;
    // Each save starts from the photo's own block and puts its record in the
    // folder's journal: the backup file is read only for a photo whose block
    // is gone, so a save costs the same in a folder of any size.
    std::vector<PhotoPath> photos = ExistingPhotos(options.photos, console);
    console.Progress().Start("Saving", static_cast<int>(photos.size()));
    SaveRun run(options, backups, console);
    for (const PhotoPath& photo : photos) {
        metadata::ExifData read;
        platform::FileStatus status;
        if (!metadata::ReadPhotoExif(photo.Full(), read, &status)) {
            console.Fail(photo.given, "cannot be read as a JPEG photo");
            console.Progress().Step(photo.given);
            continue;
        }
        metadata::ExifData start = editor::StartingBlock(backups, photo.Full(), std::move(read));
        PhotoFields loaded = FieldsOf(start);
        PhotoFields wanted = WantedFields(options, loaded);
        // As in the window, a photo whose fields stay as they are is not saved at all.
        if (wanted == loaded) {
            console.Progress().Step(photo.given);
            continue;
        }
        run.Add(photo, FieldsRequest(photo, wanted, settings), std::move(start), status.modified);
    }
    run.Flush();
    console.Progress().Clear();
    SaveBackups(backups, console);
    return console.ExitCode();
}

}  // namespace cli
