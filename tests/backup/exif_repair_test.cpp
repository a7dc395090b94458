// Photos stripped by another program, on real files: the repair puts the
// block back with the file's times, refuses what it cannot do without harm,
// the look at a listed folder finds what changed, and a visit that changes
// nothing leaves the backup file alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "backup/backup_file_name.h"
#include "backup/backup_restore_report.h"
#include "backup/photo_repair.h"
#include "folder/photo_recheck.h"
#include "metadata/jpeg_file.h"
#include "tests/backup/backup_fixtures.h"
#include "tests/folder/scan_fixtures.h"
#include "tests/support/diagnostic_lines.h"

using namespace backup_fixtures;
using namespace scan_fixtures;
using testing_support::CopyTestData;
using testing_support::ReadFile;
using testing_support::RunCommand;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// A camera photo with the user's fields, backed up by a first visit.
std::string CaptionedPhoto(const TempDir& dir, const std::string& name, const std::string& keywords) {
    std::string photo = CopyTestData("cameras/Canon_40D.jpg", dir.File(name));
    metadata::ExifData exif;
    EXPECT_TRUE(metadata::ReadPhotoExif(photo, exif));
    exif.SetKeywords(keywords);
    exif.SetCaption("Harbour at dawn");
    EXPECT_TRUE(metadata::WritePhotoExif(photo, exif));
    // Dating the photo an hour back means any later rewrite, which stamps the current time, shows
    // a time different from the one the first visit backs up, even within the same second.
    SetModified(photo, Modified(photo) - 3600);
    return photo;
}

// A fresh scanner with its default restore setting visits the folder once; only what the visit
// leaves in the folder's backup matters, so the recorder's findings are never looked at.
void BackUp(const TempDir& dir) {
    Scanner first;
    Recorder recorder;
    first.Scan(dir.Path(), recorder);
}

// What another program leaves: the same picture without any metadata.
void StripWithJpegtran(const std::string& photo) {
    // jpegtran writes the pixels alone to a second file and mv moves it over the photo, so the
    // photo becomes a new file under the old name, with its mode set anew.
    std::string output;
    ASSERT_TRUE(RunCommand("jpegtran -copy none -outfile '" + photo + ".out' '" + photo + "' && mv '" + photo +
                               ".out' '" + photo + "'",
                           output))
        << "jpegtran is needed for this test (libjpeg-turbo-progs)";
}

// A failed read is reported as a test failure, and the block is returned as the read left it.
metadata::ExifData ExifOf(const std::string& path) {
    metadata::ExifData exif;
    EXPECT_TRUE(metadata::ReadPhotoExif(path, exif));
    return exif;
}

// The zero-initialised struct means a failed stat hands back zeros rather than stray values.
struct stat StatOf(const std::string& path) {
    struct stat st{};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

}  // namespace

TEST(ExifRepair, StrippedPhotoGetsItsFieldsBackAndKeepsItsTimes) {
    TempDir dir;
    std::string photo = CaptionedPhoto(dir, "harbour.jpg", "sea;boats");
    BackUp(dir);
    StripWithJpegtran(photo);
    // A time a minute in the past means a repair that did not put the times back would show the
    // current time instead.
    SetModified(photo, Modified(photo) - 60);
    // The repair is still expected to succeed on this file and to leave exactly these bits behind.
    chmod(photo.c_str(), 0464);  // writable, but not by its owner
    struct stat stripped = StatOf(photo);
    // Every tag must be gone, or the scan would not take the photo for stripped.
    ASSERT_TRUE(ExifOf(photo).IsEmpty());

    Scanner scanner;
    // With "Always" the scan queues the stripped photo together with the block its backup holds.
    scanner.restoreSetting = "Always";
    Recorder recorder;
    scanner.Scan(dir.Path(), recorder);
    ASSERT_EQ(scanner.repairQueue.Photos().size(), 1u);
    const metadata::ScannedPhoto& queued = scanner.repairQueue.Photos()[0];
    // The repair is handed the queued path, the block from the backup and the scanner's store of
    // backups.
    EXPECT_EQ(backup::RepairPhoto(queued.path, queued.exif, scanner.backups), backup::RepairOutcome::Repaired);

    metadata::ExifData repaired = ExifOf(photo);
    EXPECT_EQ(repaired.GetKeywords().value_or(""), "sea;boats");
    EXPECT_EQ(repaired.GetCaption().value_or(""), "Harbour at dawn");
    EXPECT_EQ(MakeOf(repaired), "Canon");
    struct stat after = StatOf(photo);
    // Seconds and nanoseconds both must match, and the mode is compared whole, file type bits
    // included.
    EXPECT_EQ(after.st_mtim.tv_sec, stripped.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, stripped.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mode, stripped.st_mode);

    std::string output;
    // With -s -s -s exiftool prints the bare values, one per line, in the order the tags are asked
    // for.
    ASSERT_TRUE(RunCommand("exiftool -s -s -s -XPKeywords -XPComment '" + photo + "'", output))
        << "exiftool is needed for this test (libimage-exiftool-perl)";
    EXPECT_EQ(output, "sea;boats\nHarbour at dawn\n");

    // The next visit reads the repaired photo, records its time and queues nothing.
    scanner.backups.SaveIfDirty();
    Scanner next;
    next.restoreSetting = "Always";
    Recorder again;
    next.Scan(dir.Path(), again);
    EXPECT_TRUE(again.queued.empty());
    std::time_t stored = 0;
    next.backups.GetModTime(photo, stored);
    // The stored time is the repaired file's own, so the photo counts as unchanged on later
    // visits.
    EXPECT_EQ(stored, after.st_mtim.tv_sec);
}

TEST(ExifRepair, PhotoThatCannotBeWrittenStaysAsItWas) {
    TempDir dir;
    std::string photo = CaptionedPhoto(dir, "locked.jpg", "kept");
    // The block is read while the photo still holds its fields, before the stripped sample
    // replaces its bytes.
    metadata::ExifData block = ExifOf(photo);
    WriteFile(photo, StrippedSample("cameras/Canon_40D.jpg"));
    std::string before = ReadFile(photo);
    // An empty store: the repair is given the block directly and needs no record from an earlier
    // visit.
    backup::BackupStore backups;

    chmod(photo.c_str(), 0444);
    EXPECT_EQ(backup::RepairPhoto(photo, block, backups), backup::RepairOutcome::Failed);
    EXPECT_EQ(ReadFile(photo), before);
    // The mask leaves only the permission bits, so the file type does not enter the comparison.
    EXPECT_EQ(StatOf(photo).st_mode & 07777, 0444u);

    chmod(photo.c_str(), 0644);
    WriteFile(photo, before.substr(0, before.size() / 2));  // cut short: nothing to copy whole
    EXPECT_EQ(backup::RepairPhoto(photo, block, backups), backup::RepairOutcome::Failed);
    // A failed repair leaves the shortened bytes exactly as they were.
    EXPECT_EQ(ReadFile(photo), before.substr(0, before.size() / 2));

    // A path that names no file gives Gone rather than Failed.
    EXPECT_EQ(backup::RepairPhoto(dir.File("gone.jpg"), block, backups), backup::RepairOutcome::Gone);
    // After two failed repairs and one on a missing file, the folder holds only the photo: no
    // temporary file, no gone.jpg and no backup file.
    EXPECT_EQ(testing_support::FolderNames(dir), std::vector<std::string>{"locked.jpg"}) << "no file left behind";
}

TEST(ExifRepair, BatchReportTexts) {
    // Judging by the texts, the four counts are photos newly backed up, photos missing their data,
    // photos restored and photos that failed. The count "not restored at your request" is never
    // given; it follows as missing minus restored minus failed, so {0, 4, 1, 1} gives 4 − 1 − 1 =
    // 2, and {0, 2, 1, 1} gives 0 and no such line.
    struct Case {
        backup::BackupRestoreCounts counts;
        const char* report;
    } cases[] = {
        {{0, 0, 0, 0}, "- No new EXIF data found to back up.\n- No photos were missing EXIF data."},
        {{3, 0, 0, 0}, "- 3 photo(s) had new EXIF data (now backed up).\n- No photos were missing EXIF data."},
        {{0, 2, 1, 1},
         "- No new EXIF data found to back up.\n\n- 2 photo(s) were missing EXIF data (1 restored).\n"
         "\n- 1 photo(s) could not be restored (possibly\n  because the files are marked read-only)\n"},
        {{1, 3, 1, 0},
         "- 1 photo(s) had new EXIF data (now backed up).\n\n- 3 photo(s) were missing EXIF data (1 restored).\n"
         "\n- 2 photo(s) not restored at your request\n"},
        {{0, 4, 1, 1},
         "- No new EXIF data found to back up.\n\n- 4 photo(s) were missing EXIF data (1 restored).\n"
         "\n- 2 photo(s) not restored at your request\n"
         "\n- 1 photo(s) could not be restored (possibly\n  because the files are marked read-only)\n"},
        {{0, 2, 2, 0}, "- No new EXIF data found to back up.\n\n- 2 photo(s) were missing EXIF data (2 restored).\n"},
    };
    // With nothing missing, the two lines are joined by one newline and the text has no final
    // newline; once any photo is missing, each part is set off by a blank line and the text ends
    // in a newline.
    for (const Case& c : cases) EXPECT_EQ(backup::BackupRestoreReport(c.counts), c.report);
}

TEST(ExifRepair, VisitThatChangesNothingLeavesTheBackupFileAlone) {
    TempDir dir;
    // One photo with its caption in an older place (never queued), one
    // stripped photo (queued, and declined): neither changes a record.
    WriteFile(dir.File("old.jpg"), WithComment(StrippedSample("cameras/Nikon_D70.jpg"), "Old caption"));
    std::string stripped = CaptionedPhoto(dir, "stripped.jpg", "k");
    BackUp(dir);
    WriteFile(stripped, StrippedSample("cameras/Canon_40D.jpg"));
    // The backup file's name is derived from the folder's path and lies inside that folder.
    std::string backupFile = dir.File(backup::BackupFileName(dir.Path()));

    // Both settings leave the stripped photo unrepaired, so each visit finds it stripped again.
    for (const char* setting : {"Never", "Ask"}) {
        Scanner scanner;
        scanner.restoreSetting = setting;
        Recorder first;
        scanner.Scan(dir.Path(), first);  // may record the stripped photo's new state once
        // The stat is taken only after the first scan, so only the second scan's effect on the
        // file is compared.
        struct stat before = StatOf(backupFile);
        Recorder second;
        scanner.Scan(dir.Path(), second);
        EXPECT_EQ(second.queued, std::vector<std::string>{stripped}) << setting;
        struct stat after = StatOf(backupFile);
        // The same inode shows the file was not replaced by a rename, and the same nanoseconds
        // show it was not rewritten in place.
        EXPECT_EQ(after.st_ino, before.st_ino) << setting << ": the backup file was rewritten";
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << setting;
    }
}

TEST(ExifRepair, BackupThatCannotBeWrittenIsReportedWithItsReason) {
    TempDir dir;
    CopyTestData("cameras/Canon_40D.jpg", dir.File("a.jpg"));
    // Nothing can be renamed over a folder, whoever runs the test.
    std::filesystem::create_directory(dir.File(backup::BackupFileName(dir.Path())));
    // The diagnostics are set up before the scan, so their text holds what the scan reports.
    testing_support::DiagnosticLines diagnostics;
    Scanner scanner;
    Recorder recorder;
    scanner.Scan(dir.Path(), recorder);
    // Handing the failures over empties the store's list, so the second call at the end must find
    // nothing.
    std::vector<backup::BackupWriteFailure> failures = scanner.backups.TakeWriteFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].folder, dir.Path());
    EXPECT_FALSE(failures[0].reason.empty());
    // The message names the backup file's whole path, followed by the same reason the failure
    // carries.
    EXPECT_NE(diagnostics.Text().find("Can't write the EXIF backup " + dir.File(backup::BackupFileName(dir.Path())) +
                                      ": " + failures[0].reason),
              std::string::npos)
        << diagnostics.Text();
    EXPECT_TRUE(scanner.backups.TakeWriteFailures().empty()) << "each failure is handed over once";
}

TEST(ExifRepair, RecheckFindsWhatChangedSinceTheListWasMade) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("a"));
    std::filesystem::create_directory(dir.File("b"));
    // Two folders with a photo of the same name, as a search lists them.
    std::string a = CaptionedPhoto(dir, "a/same.jpg", "from a");
    std::string b = CaptionedPhoto(dir, "b/same.jpg", "from b");
    std::string gone = CaptionedPhoto(dir, "a/gone.jpg", "g");
    std::string unchanged = CaptionedPhoto(dir, "b/unchanged.jpg", "u");
    std::string kept = CaptionedPhoto(dir, "b/kept.jpg", "k");
    Scanner scanner;
    scanner.restoreSetting = "Ask";
    Recorder recorder;
    // With true as the third argument, the scan puts all five photos from both subfolders in the
    // list.
    scanner.Scan(dir.Path(), recorder, true);
    ASSERT_EQ(scanner.list.GetCount(), 5);

    // b's time is taken before its bytes are replaced, since that is the time its backup recorded.
    std::time_t backedUp = Modified(b);
    WriteFile(b, StrippedSample("cameras/Canon_40D.jpg"));
    std::filesystem::remove(gone);
    metadata::ExifData edited = ExifOf(a);
    edited.SetKeywords("edited elsewhere");
    ASSERT_TRUE(metadata::WritePhotoExif(a, edited));
    // Five seconds forward makes the edit visible as a change in whole seconds.
    SetModified(a, Modified(a) + 5);
    // Rewritten with its time put back: read again, and no longer a photo.
    std::time_t time = Modified(kept);
    WriteFile(kept, "not a photo any more");
    SetModified(kept, time);

    // The removed photo and the one that no longer reads as a photo leave the list, so three names
    // remain and the call returns 2.
    EXPECT_EQ(folder::RecheckListedPhotos(scanner.list, scanner.backups, scanner.repairQueue), 2);
    EXPECT_EQ(scanner.Names(), (std::vector<std::string>{"same.jpg", "same.jpg", "unchanged.jpg"}));
    ASSERT_EQ(scanner.repairQueue.Photos().size(), 1u);
    EXPECT_EQ(scanner.repairQueue.Photos()[0].path, b);
    EXPECT_EQ(scanner.repairQueue.Photos()[0].exif.GetKeywords().value_or(""), "from b")
        << "each photo's backup comes from its own folder";
    metadata::ExifData backedUpA;
    // The photo edited by another program has its new block recorded in the backup.
    scanner.backups.GetExif(a, backedUpA);
    EXPECT_EQ(backedUpA.GetKeywords().value_or(""), "edited elsewhere");
    std::time_t stored = 0;
    scanner.backups.GetModTime(b, stored);
    EXPECT_EQ(stored, backedUp) << "the stripped photo is read again next time";

    // Declined: not offered again until the file changes.
    scanner.repairQueue.Clear();
    folder::RecheckListedPhotos(scanner.list, scanner.backups, scanner.repairQueue);
    EXPECT_TRUE(scanner.repairQueue.IsEmpty());
    // Ten seconds is a change the recheck sees in whole seconds, so the declined photo is queued
    // again.
    SetModified(b, Modified(b) + 10);
    folder::RecheckListedPhotos(scanner.list, scanner.backups, scanner.repairQueue);
    EXPECT_EQ(scanner.repairQueue.Photos().size(), 1u);
}

// A photo reached through a link in another folder: the repair writes the
// photo the link leads to, with its times and mode, and the link stays a link.
// A link that leads nowhere is a photo gone, and stays as it was.
TEST(ExifRepair, PhotoReachedThroughALinkIsRepairedWhereItLies) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("album"));
    std::string photo = CaptionedPhoto(dir, "harbour.jpg", "sea;boats");
    std::string link = dir.File("album/harbour.jpg");
    // The link's target is relative to the album folder, and the scan below visits only that
    // folder, so the photo is reached only through the link.
    ASSERT_EQ(symlink("../harbour.jpg", link.c_str()), 0);
    Scanner first;
    Recorder seen;
    first.Scan(dir.File("album/"), seen);
    StripWithJpegtran(photo);
    // The move in the strip gave the photo a new mode, so a known one is set before the mode and
    // times are recorded.
    chmod(photo.c_str(), 0640);
    struct stat stripped = StatOf(photo);

    Scanner scanner;
    scanner.restoreSetting = "Always";
    Recorder recorder;
    scanner.Scan(dir.File("album/"), recorder);
    // The queue holds the link's path, not the path of the file it leads to.
    ASSERT_EQ(recorder.queued, std::vector<std::string>{link});
    const metadata::ScannedPhoto& queued = scanner.repairQueue.Photos()[0];
    EXPECT_EQ(backup::RepairPhoto(queued.path, queued.exif, scanner.backups), backup::RepairOutcome::Repaired);
    // The link keeps its target, so the repair did not replace it with a file.
    EXPECT_EQ(std::filesystem::read_symlink(link), "../harbour.jpg");
    EXPECT_EQ(ExifOf(photo).GetKeywords().value_or(""), "sea;boats");
    struct stat after = StatOf(photo);
    EXPECT_EQ(after.st_mtim.tv_sec, stripped.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, stripped.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mode, stripped.st_mode);
    // Besides the album, the folder holding the photo has no other file: no temporary file and no
    // backup file.
    EXPECT_EQ(testing_support::FolderNames(dir), (std::vector<std::string>{"album", "harbour.jpg"}));

    std::filesystem::remove(photo);
    // With the photo removed, the link leads nowhere and the repair reports Gone.
    EXPECT_EQ(backup::RepairPhoto(link, queued.exif, scanner.backups), backup::RepairOutcome::Gone);
    EXPECT_EQ(std::filesystem::read_symlink(link), "../harbour.jpg");
    // Nothing is created at the place the dangling link points to.
    EXPECT_FALSE(std::filesystem::exists(photo));
}

// The question names photos by file name, and by whole path once they come
// from more than one folder, where two may share a name.
TEST(ExifRepair, QueuedPhotosAreNamedWithTheirFolderWhenTheySpanFolders) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("a"));
    std::filesystem::create_directory(dir.File("b"));
    std::string a = CaptionedPhoto(dir, "a/same.jpg", "from a");
    std::string b = CaptionedPhoto(dir, "b/same.jpg", "from b");
    std::string other = CaptionedPhoto(dir, "b/other.jpg", "other");
    Scanner scanner;
    Recorder recorder;
    scanner.Scan(dir.Path(), recorder, true);
    metadata::ExifData block = ExifOf(a);

    scanner.repairQueue.QueueForRepair(b, block);
    scanner.repairQueue.QueueForRepair(other, block);
    // All queued photos so far lie in b, so each is named by its file name alone.
    EXPECT_EQ(scanner.repairQueue.ListedNames(), (std::vector<std::string>{"same.jpg", "other.jpg"}));
    scanner.repairQueue.QueueForRepair(a, block);
    // Once a photo from a is queued as well, every name turns into a whole path, still in the
    // order the photos were queued.
    EXPECT_EQ(scanner.repairQueue.ListedNames(), (std::vector<std::string>{b, other, a}));
}
