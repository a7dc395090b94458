// vantelo-cli rename: each photo gets the automatic name of a %-code format,
// as the window proposes it and its save gives it: sequence numbers counting
// up from photo to photo, the photo saved last lending its name where the
// format yields only a number, and never a name another file has.
#include <ctime>
#include <optional>

#include "backup/backup_store.h"
#include "cli/backup_failures.h"
#include "cli/backup_view.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/photo_batch.h"
#include "editor/photo_fields.h"
#include "editor/photo_save.h"
#include "cli/photo_saving.h"
#include "cli/planned_folder.h"
#include "editor/auto_name.h"
#include "platform/file_status.h"
#include "imaging/photo_info.h"

namespace cli {

namespace {

// What the window carries from the photo saved last to the next one. A new
// folder starts afresh, as a folder chosen in the window does.
struct NamingRun {
    std::optional<std::string> sequence;
    std::string folder, prevName, prevSequence;
};

editor::AutoNameState NamingState(const PhotoPath& photo, const metadata::ExifData& block, const NamingRun& run,
                                  const AppSettings& settings) {
    editor::PhotoFields fields = editor::FieldsOf(block);
    platform::FileStatus status;
    bool haveStatus = platform::GetFileStatus(photo.Full(), status);
    editor::AutoNameState state;
    state.photoLoaded = true;
    state.timePhoto = MakePhotoInfo(0, 0, haveStatus ? &status : nullptr, block.GetDateTaken()).namingDate;
    state.now = std::time(nullptr);
    state.keywords = fields.keywords;
    state.caption = fields.caption;
    state.sequenceOn = run.sequence.has_value();
    state.sequence = run.sequence.value_or("");
    state.loadedName = photo.name;
    state.originalName = block.GetOriginalFileName().value_or("");
    state.prevName = run.prevName;
    state.prevSequence = run.prevSequence;
    state.format = settings.m_strAutoNameFormat;
    state.limit64 = settings.m_bLimit64;
    return state;
}

std::string AutomaticName(const PhotoPath& photo, const metadata::ExifData& block, const NamingRun& run,
                          const RenameOptions& options, const AppSettings& settings) {
    editor::AutoNameOptions naming;
    naming.format = options.format;
    // Without numbers, the previous-name rules would hand every photo whose
    // format yields nothing the name of the one before: a certain clash.
    naming.noPrevRules = !run.sequence;
    std::string name = editor::MakeAutoName(NamingState(photo, block, run, settings), naming).name;
    // A format that yields nothing for this photo leaves it its own name.
    return name == ".jpg" ? photo.name : name;
}

// The save of the name the window would put into the File Name field.
editor::SaveRequest NamedRequest(const PhotoPath& photo, const metadata::ExifData& block, const NamingRun& run,
                                 const RenameOptions& options, const AppSettings& settings) {
    editor::SaveRequest request;
    request.folder = photo.folder;
    request.loadedName = photo.name;
    request.renameEnabled = true;
    request.typedName = AutomaticName(photo, block, run, options, settings);
    request.stripSeparators = true;  // the name is an automatic one
    request.limit64 = settings.m_bLimit64;
    return request;
}

// The given path with the new name in place of the old.
std::string RenamedPath(const std::string& given, const std::string& newName) {
    std::size_t slash = given.rfind('/');
    return (slash == std::string::npos ? std::string() : given.substr(0, slash + 1)) + newName;
}

// What the photo would be called afterwards, or nothing when it would fail.
std::optional<std::string> PlanRename(const PhotoPath& photo, const editor::SaveRequest& request,
                                      PlannedFolder& planned, Console& console) {
    editor::SaveResult result;
    result.newName = editor::NewFileName(request);
    if (result.newName.empty()) return photo.name;
    if (result.newName == ".")
        result.failure = editor::SaveFailure::InvalidName;
    else if (planned.IsTaken(photo, result.newName))
        result.failure = editor::SaveFailure::DuplicateName;
    if (!result.Ok()) {
        console.Fail(photo.given, SaveFailureText(result));
        return std::nullopt;
    }
    planned.Move(photo, result.newName);
    console.Print(photo.given + " -> " + RenamedPath(photo.given, result.newName));
    return result.newName;
}

// The photo's name afterwards, or nothing when it failed.
std::optional<std::string> RenameOne(const PhotoPath& photo, const editor::SaveRequest& request,
                                     backup::BackupStore& backups, bool force, Console& console) {
    // A photo that keeps its name is left as it is, as the window leaves an unchanged photo.
    if (editor::NewFileName(request).empty()) return photo.name;
    editor::SaveResult result = SaveOnePhoto(request, backups, force, photo.given, console);
    if (result.renamed) console.Print(photo.given + " -> " + RenamedPath(photo.given, result.name));
    if (!result.Ok()) return std::nullopt;
    return result.name;
}

// Photo after photo, for real or as a dry run, which reads but never writes.
class PhotoRenamer {
public:
    PhotoRenamer(const RenameOptions& options, const AppSettings& settings, Console& console)
        : m_options(options), m_settings(settings), m_console(console) {}

    std::vector<PhotoPath> Photos() {
        // A dry run must not even bring the backups up to date.
        return m_options.dryRun ? ExistingPhotos(m_options.photos, m_console)
                                : PreparePhotos(m_options.photos, m_backups, m_console);
    }

    // The photo's name afterwards, or nothing when it failed.
    std::optional<std::string> Rename(const PhotoPath& photo, const NamingRun& run) {
        metadata::ExifData block;
        if (!m_options.dryRun) {
            block = editor::StartingBlock(m_backups, photo.Full());
            return RenameOne(photo, Request(photo, block, run), m_backups, m_options.force, m_console);
        }
        if (!m_view.BlockOf(photo, block)) {
            m_console.Fail(photo.given, "cannot be read as a JPEG photo");
            return std::nullopt;
        }
        return PlanRename(photo, Request(photo, block, run), m_planned, m_console);
    }

    void Finish() { SaveBackups(m_backups, m_console); }

private:
    editor::SaveRequest Request(const PhotoPath& photo, const metadata::ExifData& block, const NamingRun& run) {
        return NamedRequest(photo, block, run, m_options, m_settings);
    }

    const RenameOptions& m_options;
    const AppSettings& m_settings;
    Console& m_console;
    backup::BackupStore m_backups;
    BackupView m_view;
    PlannedFolder m_planned;
};

}  // namespace

int RunRename(const RenameOptions& options, const AppSettings& settings, Console& console) {
    PhotoRenamer renamer(options, settings, console);
    std::vector<PhotoPath> photos = renamer.Photos();
    NamingRun run;
    run.sequence = options.start;
    console.Progress().Start(options.dryRun ? "Naming" : "Renaming", static_cast<int>(photos.size()));
    for (const PhotoPath& photo : photos) {
        if (photo.folder != run.folder) run = NamingRun{run.sequence, photo.folder, {}, {}};
        if (std::optional<std::string> name = renamer.Rename(photo, run)) {
            run.prevName = *name;
            run.prevSequence = run.sequence.value_or("");
        }
        // Numbers go by place in the list, so that a second run over the
        // same photos gives each the number it got the first time.
        if (run.sequence) run.sequence = editor::NextSequence(*run.sequence);
        console.Progress().Step(photo.given);
    }
    console.Progress().Clear();
    renamer.Finish();
    return console.ExitCode();
}

}  // namespace cli
