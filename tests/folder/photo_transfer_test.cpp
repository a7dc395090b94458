// Copy and move of photos on real files, where no window is needed: across
// file systems, and where the destination cannot take a photo.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "backup/backup_store.h"
#include "folder/photo_transfer.h"
#include "platform/file_status.h"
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
