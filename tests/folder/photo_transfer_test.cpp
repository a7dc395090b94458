// Copy and move of photos on real files, where no window is needed: across
// file systems, where the destination cannot take a photo, and the backup
// records that follow the photos.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

#include "backup/backup_store.h"
#include "folder/photo_transfer.h"
#include "platform/file_status.h"
#include "platform/system_calls.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

dev_t DeviceOf(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

}  // namespace

TEST(PhotoTransfer, MoveAcrossFileSystemsCopiesWholeThenRemovesTheOriginal) {
    TempDir dest;
    if (!fs::is_directory("/dev/shm") || DeviceOf("/dev/shm") == DeviceOf(dest.Path()))
        GTEST_SKIP() << "needs /dev/shm on another file system than the temporary folder";
    std::string sourceFolder = "/dev/shm/vantelo-transfer-" + std::to_string(getpid()) + "/";
    fs::create_directory(sourceFolder);
    std::string source = CopyTestData("cameras/Canon_40D.jpg", sourceFolder + "a.jpg");
    platform::FileStatus before;
    platform::GetFileStatus(source, before);
    std::string bytes = ReadFile(source);

    backup::BackupStore backups;
    folder::TransferResult result =
        folder::TransferPhotos(folder::TransferKind::Move, {source}, dest.Path(), backups, {});
    EXPECT_TRUE(result.Complete()) << result.reason;
    EXPECT_EQ(result.transferred, 1);
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(ReadFile(dest.File("a.jpg")), bytes);
    platform::FileStatus after;
    platform::GetFileStatus(dest.File("a.jpg"), after);
    EXPECT_EQ(after.modified, before.modified);
    EXPECT_EQ(after.mode & 07777, before.mode & 07777);
    fs::remove_all(sourceFolder);
}

TEST(PhotoTransfer, ReadOnlyFileInTheWayStopsTheTransferAndStaysAsItWas) {
    TempDir src, dest;
    std::string a = CopyTestData("cameras/Canon_40D.jpg", src.File("a.jpg"));
    std::string b = CopyTestData("cameras/Pentax_K10D.jpg", src.File("b.jpg"));
    WriteFile(dest.File("a.jpg"), "kept");
    chmod(dest.File("a.jpg").c_str(), 0444);
    backup::BackupStore backups;
    for (auto kind : {folder::TransferKind::Copy, folder::TransferKind::Move}) {
        folder::TransferCallbacks callbacks;
        callbacks.askReplace = [](const std::string&) { return folder::ReplaceAnswer::Yes; };
        folder::TransferResult result = folder::TransferPhotos(kind, {a, b}, dest.Path(), backups, callbacks);
        EXPECT_FALSE(result.Complete());
        EXPECT_EQ(result.failedPath, a);
        EXPECT_EQ(ReadFile(dest.File("a.jpg")), "kept");
        EXPECT_TRUE(fs::exists(a)) << "the original stays";
        EXPECT_FALSE(fs::exists(dest.File("b.jpg"))) << "the transfer stops at the failure";
        EXPECT_EQ(FolderNames(dest), std::vector<std::string>{"a.jpg"}) << "no temporary file left";
    }
}

namespace {

int RefuseRenames(platform::SystemCall call, const char*) { return call == platform::SystemCall::Rename ? EACCES : 0; }

metadata::ExifData Captioned(const std::string& caption) {
    metadata::ExifData exif;
    exif.SetCaption(caption);
    return exif;
}

std::string BackedUpCaption(const std::string& path) {
    backup::BackupStore fresh;
    metadata::ExifData exif;
    return fresh.GetExif(path, exif) ? exif.GetCaption().value_or("") : "no record";
}

}  // namespace

// A rename the system refuses, in whatever form the transfer makes it, stops
// the transfer: reported, the photo where it was, the one it was to replace kept.
TEST(PhotoTransfer, RefusedRenameIsReportedAndLeavesBothFilesAsTheyWere) {
    for (auto kind : {folder::TransferKind::Copy, folder::TransferKind::Move}) {
        for (bool replacing : {false, true}) {
            SCOPED_TRACE(std::string(kind == folder::TransferKind::Copy ? "copy" : "move") +
                         (replacing ? " over a photo" : " to a free name"));
            TempDir src, dest;
            std::string a = CopyTestData("cameras/Canon_40D.jpg", src.File("a.jpg"));
            if (replacing) WriteFile(dest.File("a.jpg"), "kept");
            backup::BackupStore backups;
            folder::TransferCallbacks callbacks;
            callbacks.askReplace = [](const std::string&) { return folder::ReplaceAnswer::Yes; };
            platform::SetSystemCallHook(RefuseRenames);
            folder::TransferResult result = folder::TransferPhotos(kind, {a}, dest.Path(), backups, callbacks);
            platform::SetSystemCallHook(nullptr);
            EXPECT_EQ(result.failedPath, a);
            EXPECT_FALSE(result.reason.empty());
            EXPECT_TRUE(ReadFile(a) == ReadFile(TestDataPath("cameras/Canon_40D.jpg"))) << "the photo changed";
            if (replacing) {
                EXPECT_EQ(ReadFile(dest.File("a.jpg")), "kept");
            } else {
                EXPECT_FALSE(fs::exists(dest.File("a.jpg")));
            }
        }
    }
}

// The destination's record of a name follows the file that has the name: the
// record of the photo that arrives, none for one that came without a record,
// and the old one where the photo never arrived or was not let in.
TEST(PhotoTransfer, DestinationRecordsFollowTheFilesThatHaveTheNames) {
    TempDir src, dest;
    std::string recorded = CopyTestData("cameras/Canon_40D.jpg", src.File("recorded.jpg"));
    std::string unrecorded = CopyTestData("cameras/Canon_40D.jpg", src.File("unrecorded.jpg"));
    std::string refused = CopyTestData("cameras/Canon_40D.jpg", src.File("refused.jpg"));
    std::string locked = CopyTestData("cameras/Canon_40D.jpg", src.File("locked.jpg"));
    std::string unreached = CopyTestData("cameras/Canon_40D.jpg", src.File("unreached.jpg"));
    {
        backup::BackupStore backups;
        for (const std::string& path : {recorded, refused, locked, unreached}) backups.SetExif(path, Captioned("new"));
        for (const char* name : {"unrecorded.jpg", "refused.jpg", "locked.jpg"}) {
            WriteFile(dest.File(name), "in the way");
            backups.SetExif(dest.File(name), Captioned("old"));
        }
        ASSERT_TRUE(backups.Merge());
    }
    chmod(dest.File("locked.jpg").c_str(), 0444);

    backup::BackupStore backups;
    folder::TransferCallbacks callbacks;
    callbacks.askReplace = [&](const std::string& target) {
        return target == dest.File("refused.jpg") ? folder::ReplaceAnswer::No : folder::ReplaceAnswer::Yes;
    };
    folder::TransferResult result = folder::TransferPhotos(
        folder::TransferKind::Copy, {recorded, unrecorded, refused, locked, unreached}, dest.Path(), backups, callbacks);
    EXPECT_EQ(result.failedPath, locked);
    EXPECT_EQ(result.transferred, 2);
    backups.Merge();

    const std::pair<const char*, const char*> expected[] = {
        {"recorded.jpg", "new"},          // arrived with its record
        {"unrecorded.jpg", "no record"},  // the old file's record would be taken for the new one's
        {"refused.jpg", "old"},           // the user kept the old file
        {"locked.jpg", "old"},            // the old file stayed
        {"unreached.jpg", "no record"},   // never came
    };
    for (const auto& [name, caption] : expected) EXPECT_EQ(BackedUpCaption(dest.File(name)), caption) << name;
}
