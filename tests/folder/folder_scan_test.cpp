// The folder scan on real folders: which files become photos, what the
// backup gets, when a photo is read, what is queued for repair, and what a
// cancelled scan leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

#include "backup/backup_file_name.h"
#include "backup/backup_text.h"
#include "folder/listing_ahead.h"
#include "metadata/jpeg_file.h"
#include "platform/clock.h"
#include "platform/file_status.h"
#include "tests/backup/backup_fixtures.h"
#include "tests/folder/scan_fixtures.h"

using namespace backup_fixtures;
using namespace scan_fixtures;
using testing_support::CopyTestData;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::time_t StoredTime(const std::string& path) {
    backup::BackupStore store;  // read from the file, as the next run would
    std::time_t time = 0;
    store.GetModTime(path, time);
    return time;
}

metadata::ExifData ExifOf(const std::string& path) {
    metadata::ExifData exif;
    EXPECT_TRUE(metadata::ReadPhotoExif(path, exif)) << path;
    return exif;
}

// Dates `file` as written after every status change of `changed` so far, as a
// backup written after that change would be.
void TouchAfterItsChange(const std::string& file, const std::string& changed) {
    platform::FileStatus status;
    ASSERT_TRUE(platform::GetFileStatus(changed, status));
    // The coarse clock that stamps file times has to move on first.
    while (platform::FileClockNowNs() <= status.changedNs) std::this_thread::yield();
    const timespec now[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), now, 0), 0) << file;
}

}  // namespace

TEST(FolderScan, WhichNamesArePhotos) {
    struct Case { const char* name; bool photo; } cases[] = {
        {"IMG_0001.JPG", true}, {"b.Jpeg", true}, {".jpg", true},     {"a.jpe", false},
        {"a.jfif", false},      {"a.jpg.bak", false}, {"jpg", false}, {"a.jpg.", false},
    };
    for (const auto& c : cases) EXPECT_EQ(folder::IsPhotoFileName(c.name), c.photo) << c.name;
}

TEST(FolderScan, ListsVisiblePhotosOfTheFolderAndBacksThemUp) {
    TempDir dir;
    CopyTestData("cameras/Canon_40D.jpg", dir.File("IMG_0001.JPG"));
    CopyTestData("cameras/Olympus_C8080WZ.jpg", dir.File("b.Jpeg"));
    CopyTestData("cameras/Pentax_K10D.jpg", dir.File("ro.jpg"));
    std::filesystem::permissions(dir.File("ro.jpg"), std::filesystem::perms::owner_read);
    WriteFile(dir.File("plain.jpg"), StrippedSample("cameras/Kodak_CX7530.jpg"));
    CopyTestData("cameras/Sony_HDR-HC3.jpg", dir.File(".hidden.jpg"));
    CopyTestData("cameras/Sony_HDR-HC3.jpg", dir.File("a.jpg.bak"));
    WriteFile(dir.File("notes.txt"), "text");
    ASSERT_EQ(mkfifo(dir.File("pipe.jpg").c_str(), 0600), 0) << "a pipe named like a photo must not hang the scan";
    std::filesystem::create_directory(dir.File("sub"));
    CopyTestData("cameras/Sony_HDR-HC3.jpg", dir.File("sub/inner.jpg"));
    std::filesystem::create_directory(dir.File(".private"));
    CopyTestData("cameras/Sony_HDR-HC3.jpg", dir.File(".private/secret.jpg"));

    Scanner scanner;
    Recorder recorder;
    EXPECT_EQ(scanner.Scan(dir.Path(), recorder), 4);
    EXPECT_EQ(Sorted(scanner.Names()), (std::vector<std::string>{"IMG_0001.JPG", "b.Jpeg", "plain.jpg", "ro.jpg"}));
    EXPECT_EQ(scanner.list.GetPath(scanner.list.FindPath(dir.File("ro.jpg"))), dir.File("ro.jpg"));
    EXPECT_TRUE(recorder.accepted["plain.jpg"].IsEmpty()) << "no block and no backup: listed with none";
    EXPECT_EQ(std::count(recorder.progress.begin(), recorder.progress.end(), dir.Path()), 2)
        << "the two visible files that are not photos report the folder";
    EXPECT_EQ(Sorted(recorder.updated),
              (std::vector<std::string>{dir.File("IMG_0001.JPG"), dir.File("b.Jpeg"), dir.File("ro.jpg")}));

    backup::BackupStore stored;
    metadata::ExifData exif;
    EXPECT_TRUE(stored.GetExif(dir.File("IMG_0001.JPG"), exif));
    EXPECT_EQ(MakeOf(exif), "Canon");
    EXPECT_EQ(StoredTime(dir.File("b.Jpeg")), Modified(dir.File("b.Jpeg")));
    EXPECT_EQ(StoredTime(dir.File("plain.jpg")), Modified(dir.File("plain.jpg")));
    EXPECT_FALSE(stored.GetExif(dir.File("a.jpg.bak"), exif));

    Scanner deep;
    Recorder deepRecorder;
    EXPECT_EQ(deep.Scan(dir.Path(), deepRecorder, true), 5);
    EXPECT_NE(deep.list.FindPath(dir.File("sub/inner.jpg")), -1);
    EXPECT_EQ(deep.list.FindPath(dir.File(".private/secret.jpg")), -1);
}

TEST(FolderScan, SubFoldersAreEnteredBreadthFirst) {
    TempDir dir;
    for (const char* folder : {"a", "b", "a/deep"}) std::filesystem::create_directory(dir.File(folder));
    for (const char* photo : {"top.jpg", "a/one.jpg", "b/two.jpg", "a/deep/three.jpg"})
        CopyTestData("cameras/Sony_HDR-HC3.jpg", dir.File(photo));
    Scanner scanner;
    Recorder recorder;
    EXPECT_EQ(scanner.Scan(dir.Path(), recorder, true), 4);
    auto at = [&](const char* photo) {
        return std::find(recorder.progress.begin(), recorder.progress.end(), dir.File(photo)) - recorder.progress.begin();
    };
    EXPECT_LT(at("top.jpg"), at("a/one.jpg"));
    EXPECT_LT(at("top.jpg"), at("b/two.jpg"));
    EXPECT_GT(at("a/deep/three.jpg"), at("b/two.jpg")) << "a's sub-folder waits behind b";
    EXPECT_LT(at("a/deep/three.jpg"), static_cast<long>(recorder.progress.size()));
}

TEST(FolderScan, FoundPhotosAreListedInTheOrderInForce) {
    TempDir dir;
    CopyTestData("cameras/Canon_40D.jpg", dir.File("a.jpg"));            // 2008
    CopyTestData("cameras/PaintTool_sample.jpg", dir.File("M.jpg"));     // no date
    CopyTestData("cameras/Fujifilm_FinePix6900ZOOM.jpg", dir.File("z.jpg"));  // 2001
    Scanner byDate;
    Recorder recorder;
    byDate.Scan(dir.Path(), recorder);
    EXPECT_EQ(byDate.Names(), (std::vector<std::string>{"z.jpg", "a.jpg", "M.jpg"}));
    Scanner byName;
    byName.target.sortOrder = 1;
    byName.list.Append("/elsewhere/earlier.jpg");
    EXPECT_EQ(byName.Scan(dir.Path(), recorder), 4) << "the count includes entries that were there";
    EXPECT_EQ(byName.Names(), (std::vector<std::string>{"earlier.jpg", "a.jpg", "M.jpg", "z.jpg"}));
}

// Another program may rewrite a photo and put its time back; only the status
// change, which no program can put back, tells. A photo that changed after
// its backup was last known current is read again; one that did not is
// taken from the backup unread.
TEST(FolderScan, PhotoChangedWithItsTimeKeptIsReadAgain) {
    struct Case {
        const char* what;
        bool backupKnownCurrentAfterTheChange;
    } cases[] = {{"changed before the backup was last written", true},
                 {"changed after the backup was last written", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string photo = CopyTestData("cameras/Canon_40D.jpg", dir.File("IMG_0001.JPG"));
        std::string zebra = CopyTestData("cameras/Canon_40D.jpg", dir.File("zebra.jpg"));
        std::optional<std::time_t> taken;
        {
            Scanner first;
            Recorder recorder;
            first.Scan(dir.Path(), recorder);
            taken = recorder.accepted["IMG_0001.JPG"].GetDateTaken();
            ASSERT_TRUE(taken);
        }
        // Reading the file now would fail: only the backup can list it.
        std::time_t time = Modified(photo);
        WriteFile(photo, "no longer a JPEG");
        SetModified(photo, time);
        if (c.backupKnownCurrentAfterTheChange) TouchAfterItsChange(dir.File(backup::BackupFileName(dir.Path())), photo);
        // As a tagger that keeps the time does, after the backup was written.
        metadata::ExifData tagged = ExifOf(zebra);
        tagged.SetKeywords("Zebra");
        time = Modified(zebra);
        ASSERT_TRUE(metadata::WritePhotoExif(zebra, tagged));
        SetModified(zebra, time);

        Scanner again;
        Recorder recorder;
        EXPECT_EQ(again.Scan(dir.Path(), recorder), c.backupKnownCurrentAfterTheChange ? 2 : 1);
        EXPECT_EQ(recorder.accepted["zebra.jpg"].GetKeywords().value_or(""), "Zebra");
        if (c.backupKnownCurrentAfterTheChange) {
            EXPECT_EQ(recorder.accepted["IMG_0001.JPG"].GetDateTaken(), taken) << "its fields come from the backup";
        } else {
            EXPECT_EQ(recorder.accepted.count("IMG_0001.JPG"), 0u) << "read again, and it cannot be";
        }
        metadata::ExifData backedUp;
        again.backups.GetExif(zebra, backedUp);
        EXPECT_EQ(backedUp.GetKeywords().value_or(""), "Zebra");
    }
}

TEST(FolderScan, StrippedPhotoIsQueuedWithItsBackupAndItsStoredTimeSetBack) {
    TempDir dir;
    std::string photo = CopyTestData("cameras/Canon_40D.jpg", dir.File("s.jpg"));
    std::time_t backedUpTime = Modified(photo);
    {
        Scanner first;
        Recorder recorder;
        first.Scan(dir.Path(), recorder);
    }
    WriteFile(photo, StrippedSample("cameras/Canon_40D.jpg"));
    SetModified(photo, backedUpTime + 60);

    Scanner scanner;
    Recorder recorder;
    EXPECT_EQ(scanner.Scan(dir.Path(), recorder), 1);
    EXPECT_EQ(recorder.queued, std::vector<std::string>{photo});
    ASSERT_EQ(scanner.repairQueue.Photos().size(), 1u);
    EXPECT_EQ(scanner.repairQueue.Photos()[0].name, "s.jpg");
    EXPECT_EQ(MakeOf(scanner.repairQueue.Photos()[0].exif), "Canon");
    EXPECT_EQ(MakeOf(recorder.accepted["s.jpg"]), "Canon") << "listed with its backed-up block";
    EXPECT_EQ(StoredTime(photo), backedUpTime) << "so that the next scan reads it again";

    // Read again, and told again, but offered only once for this modification time.
    Recorder next;
    scanner.Scan(dir.Path(), next);
    EXPECT_EQ(next.queued, std::vector<std::string>{photo});
    EXPECT_TRUE(scanner.repairQueue.IsEmpty());

    Scanner search;  // a scan that does not restore leaves the photo alone
    Recorder quiet;
    search.Scan(dir.Path(), quiet, false, false);
    EXPECT_TRUE(quiet.queued.empty());
    EXPECT_EQ(MakeOf(quiet.accepted["s.jpg"]), "Canon");
    search.backups.SaveIfDirty();
    EXPECT_EQ(StoredTime(photo), backedUpTime) << "and does not take it for unchanged";
    Scanner visit;  // so the next visit of its folder still offers it
    Recorder later;
    visit.Scan(dir.Path(), later);
    EXPECT_EQ(later.queued, std::vector<std::string>{photo});
}

namespace {

// A block as another program writes it: the camera maker, and one entry of
// the EXIF directory whose value is longer than four bytes.
std::string CameraBlock(std::uint16_t tag, int format, const std::string& value) {
    std::string b("Exif\0\0II\x2A\0\x08\0\0\0", 14);
    auto u16 = [&b](int v) { b += char(v & 0xFF), b += char(v >> 8 & 0xFF); };
    auto u32 = [&](std::size_t v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); };
    u16(2);                                // IFD0 at 8: maker, and the pointer to the EXIF directory
    u16(0x010F), u16(2), u32(6), u32(38);  // "Canon" at 38
    u16(0x8769), u16(4), u32(1), u32(44);  // EXIF directory at 44
    u32(0);
    b += std::string("Canon\0", 6);
    u16(1);
    u16(tag), u16(format), u32(value.size()), u32(62);  // the value at 62
    u32(0);
    return b + value;
}

// A segment right after SOI.
std::string WithSegment(const std::string& jpeg, int marker, const std::string& payload) {
    std::size_t length = payload.size() + 2;
    return jpeg.substr(0, 2) + std::string{'\xFF', char(marker), char(length >> 8), char(length & 0xFF)} + payload +
           jpeg.substr(2);
}

std::string Utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

}  // namespace

// Ordinary camera and editor photos, with fields where this program no longer
// keeps them: listed with those fields on the first visit, on a visit that
// takes them from the backup, and on one that reads them again after their
// files changed; never queued, and never a byte of them rewritten.
TEST(FolderScan, FieldsInOlderPlacesAreShownAndThePhotosLeftAsTheyAre) {
    const std::string kodak = StrippedSample("cameras/Kodak_CX7530.jpg");
    struct Case {
        const char* name;
        std::string content;
        std::optional<std::string> caption, keywords;  // nullopt: not checked
    } cases[] = {
        {"gimp.jpg", ReadFile(testing_support::TestDataPath("cameras/Nikon_D70.jpg")), "comment in GIMP 2.4.5", {}},
        {"painttool.jpg", ReadFile(testing_support::TestDataPath("cameras/PaintTool_sample.jpg")),
         "a5cb01550dbb9a6bf732f87e413f6e231cc4581e6a5be800fb0871dce0760cd5", {}},
        {"blank-comment.jpg", ReadFile(testing_support::TestDataPath("cameras/Canon_40D.jpg")), {}, {}},
        {"comment-only.jpg", WithComment(kodak, "Old caption"), "Old caption", {}},
        {"app5.jpg", WithSegment(kodak, 0xE5, "Nabrel Vantelo Info\n\tKeywords: sea;boats\n\tCaption: Old caption\n\t"),
         "Old caption", "sea;boats"},
        {"ascii-comment.jpg", WithSegment(kodak, 0xE1, CameraBlock(0x9286, 7, std::string("ASCII\0\0\0Old caption", 19))),
         "Old caption", {}},
        {"unicode-comment.jpg",
         WithSegment(kodak, 0xE1, CameraBlock(0x9286, 7, std::string("UNICODE\0", 8) + Utf16("Old caption"))),
         "Old caption", {}},
        {"old-keywords.jpg", WithSegment(kodak, 0xE1, CameraBlock(0xC574, 2, std::string("sea;boats\0", 10))), {},
         "sea;boats"},
    };
    TempDir dir;
    for (const Case& c : cases) WriteFile(dir.File(c.name), c.content);
    for (const char* visit : {"first", "unchanged", "changed"}) {
        if (std::string(visit) == "changed")
            for (const Case& c : cases) SetModified(dir.File(c.name), Modified(dir.File(c.name)) + 60);
        Scanner scanner;
        scanner.restoreSetting = "Always";
        Recorder recorder;
        EXPECT_EQ(scanner.Scan(dir.Path(), recorder), int(std::size(cases))) << visit;
        EXPECT_TRUE(recorder.queued.empty()) << visit << ": " << recorder.queued.front();
        EXPECT_TRUE(scanner.repairQueue.IsEmpty()) << visit;
        for (const Case& c : cases) {
            EXPECT_TRUE(ReadFile(dir.File(c.name)) == c.content) << visit << ": " << c.name << " was rewritten";
            const metadata::ExifData& shown = recorder.accepted[c.name];
            if (c.caption) EXPECT_EQ(shown.GetCaption().value_or("(none)"), *c.caption) << visit << ": " << c.name;
            if (c.keywords) EXPECT_EQ(shown.GetKeywords().value_or("(none)"), *c.keywords) << visit << ": " << c.name;
        }
        if (std::string(visit) == "first") EXPECT_EQ(recorder.updated.size(), std::size(cases)) << "all backed up";
    }
}

// Another program saved the photo without its block but with a comment of
// its own: the photo lost its block all the same.
TEST(FolderScan, PhotoStrippedByAnEditorThatLeftItsCommentIsQueuedWithItsBackup) {
    TempDir dir;
    std::string photo = CopyTestData("cameras/Canon_40D.jpg", dir.File("s.jpg"));
    std::time_t backedUpTime = Modified(photo);
    {
        Scanner first;
        Recorder recorder;
        first.Scan(dir.Path(), recorder);
    }
    WriteFile(photo, WithComment(StrippedSample("cameras/Canon_40D.jpg"), "Created with GIMP"));
    SetModified(photo, backedUpTime + 60);

    Scanner scanner;
    Recorder recorder;
    scanner.Scan(dir.Path(), recorder);
    EXPECT_EQ(recorder.queued, std::vector<std::string>{photo});
    ASSERT_EQ(scanner.repairQueue.Photos().size(), 1u);
    EXPECT_EQ(MakeOf(scanner.repairQueue.Photos()[0].exif), "Canon");
    EXPECT_EQ(MakeOf(recorder.accepted["s.jpg"]), "Canon") << "listed with its backed-up block";
    EXPECT_TRUE(recorder.updated.empty()) << "the backup keeps the camera's block";
    EXPECT_EQ(StoredTime(photo), backedUpTime);
}

TEST(FolderScan, CancelledScanKeepsTheRecordsOfPhotosItDidNotReach) {
    TempDir dir;
    for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"}) CopyTestData("cameras/Sony_HDR-HC3.jpg", dir.File(name));
    {
        Scanner first;
        Recorder recorder;
        first.Scan(dir.Path(), recorder);
    }
    std::filesystem::remove(dir.File("p3.jpg"));
    Scanner cancelled;
    Recorder recorder;
    recorder.cancel = [](const std::string&) { return true; };
    EXPECT_EQ(cancelled.Scan(dir.Path(), recorder), 0);
    EXPECT_EQ(recorder.progress.size(), 1u) << "the scan stops at once";
    for (const char* name : {"p1.jpg", "p2.jpg", "p3.jpg"}) EXPECT_NE(StoredTime(dir.File(name)), 0) << name;

    Scanner complete;
    Recorder all;
    EXPECT_EQ(complete.Scan(dir.Path(), all), 2);
    EXPECT_EQ(StoredTime(dir.File("p3.jpg")), 0) << "a finished pass drops vanished photos";
    EXPECT_NE(StoredTime(dir.File("p1.jpg")), 0);
}

TEST(FolderScan, FolderThatCannotBeListedIsEmpty) {
    TempDir dir;
    Scanner scanner;
    Recorder recorder;
    EXPECT_EQ(scanner.Scan(dir.File("missing"), recorder), 0);
    EXPECT_TRUE(recorder.progress.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));
}

// A scan takes the folder's other backup files (of another copy of the
// program, say) from its own listing of the folder.
TEST(FolderScan, VisibleBackupFilesBesideThePhotosAreMergedFromTheScansListing) {
    TempDir dir;
    CopyTestData("cameras/Canon_40D.jpg", dir.File("a.jpg"));
    auto file = [](const std::string& name, const std::string& make) {
        backup::BackupRecord record{name, MakeBlock(make).BuildBlock(), 0};
        return backup::FormatBackupText({&record});
    };
    WriteFile(dir.File("Captions-copy.dat"), file("gone.jpg", "Copy"));
    WriteFile(dir.File(".Captions-hidden.dat"), file("hidden.jpg", "Hidden"));
    std::filesystem::create_directory(dir.File("Captions-folder.dat"));
    Scanner scanner;
    Recorder recorder;
    EXPECT_EQ(scanner.Scan(dir.Path(), recorder), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("Captions-copy.dat"))) << "merged, saved and deleted";
    EXPECT_TRUE(std::filesystem::exists(dir.File(".Captions-hidden.dat")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("Captions-folder.dat")));
    backup::BackupStore stored;
    metadata::ExifData exif;
    stored.SetFolder(dir.Path());
    EXPECT_TRUE(stored.GetExif(dir.File("a.jpg"), exif));
    EXPECT_FALSE(stored.GetExif(dir.File("hidden.jpg"), exif));
}

// The last folder is listed while the window opens; a scan takes that listing
// only while it is still the folder's.
TEST(ListingAhead, IsTakenOnceAndOnlyForItsFolderUnchanged) {
    TempDir dir, other;
    CopyTestData("cameras/Canon_40D.jpg", dir.File("a.jpg"));
    WriteFile(dir.File("notes.txt"), "text");
    const std::string folder = folder::ScannedFolderPath(dir.Path());
    auto names = [](const std::vector<platform::DirEntry>& entries) {
        std::vector<std::string> out;
        for (const auto& entry : entries) out.push_back(entry.name + (entry.hasStatus ? " with status" : ""));
        return Sorted(out);
    };
    folder::ListingAhead ahead;
    std::vector<platform::DirEntry> taken, listed;
    ahead.Start(dir.Path());
    ASSERT_TRUE(ahead.Take(folder, taken));
    ASSERT_TRUE(platform::ListDirectoryWithStatus(folder, listed, folder::IsPhotoFileName));
    EXPECT_EQ(names(taken), names(listed));
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_FALSE(ahead.Take(folder, taken)) << "taken once";

    ahead.Start(dir.Path());
    EXPECT_FALSE(ahead.Take(folder::ScannedFolderPath(other.Path()), taken));
    EXPECT_FALSE(ahead.Take(folder, taken)) << "a wrong folder drops it";

    ahead.Start(dir.Path());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // mostly done by now
    CopyTestData("cameras/Canon_40D.jpg", dir.File("b.jpg"));
    EXPECT_FALSE(ahead.Take(folder, taken)) << "a photo came since";
}

// Whenever a photo comes or goes while the folder is listed ahead, the scan
// lists the folder as it is when the scan runs.
TEST(ListingAhead, ScanShowsPhotosAddedOrRemovedMeanwhile) {
    TempDir dir;
    CopyTestData("cameras/Canon_40D.jpg", dir.File("a.jpg"));
    CopyTestData("cameras/Canon_40D.jpg", dir.File("b.jpg"));
    folder::ListingAhead ahead;
    Scanner scanner;
    scanner.target.listingAhead = &ahead;
    Recorder recorder;
    ahead.Start(dir.Path());
    EXPECT_EQ(scanner.Scan(dir.Path(), recorder), 2);

    Scanner next;
    next.target.listingAhead = &ahead;
    ahead.Start(dir.Path());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::filesystem::remove(dir.File("a.jpg"));
    CopyTestData("cameras/Canon_40D.jpg", dir.File("c.jpg"));
    EXPECT_EQ(next.Scan(dir.Path(), recorder), 2);
    EXPECT_EQ(Sorted(next.Names()), (std::vector<std::string>{"b.jpg", "c.jpg"}));
}
