/*
 * Tests the desktop helpers: moving a file to the user's trash under the folder named by
 * XDG_DATA_HOME, starting a detached program with one argument passed literally, and reading the
 * screen's usable area.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <filesystem>

#include "platform/desktop.h"
#include "platform/file_status.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

TEST(Desktop, TrashKeepsTheFileInTheUsersTrash) {
    TempDir dir;
    std::filesystem::create_directories(dir.File("data"));  // as ~/.local/share exists on a desktop
    // Points the trash at the temporary folder, so a trashed file should land under
    // data/Trash/files; the overwrite flag 1 replaces any value a previous test set.
    setenv("XDG_DATA_HOME", dir.File("data").c_str(), 1);
    std::string photo = dir.File("IMG 0001.jpg");
    WriteFile(photo, "photo");
    ASSERT_TRUE(platform::MoveToTrash(photo));
    EXPECT_FALSE(platform::FileExists(photo));
    EXPECT_EQ(ReadFile(dir.File("data/Trash/files/IMG 0001.jpg")), "photo");
    // Trashing a file that does not exist reports failure.
    EXPECT_FALSE(platform::MoveToTrash(dir.File("missing.jpg")));
}

TEST(Desktop, TrashWorksWhenTheUsersDataFolderIsMissing) {
    TempDir dir;
    // The data folder does not exist yet, so MoveToTrash must create the whole Trash path itself.
    setenv("XDG_DATA_HOME", dir.File("new/data").c_str(), 1);
    std::string photo = dir.File("IMG 0002.jpg");
    WriteFile(photo, "photo");
    ASSERT_TRUE(platform::MoveToTrash(photo));
    EXPECT_EQ(ReadFile(dir.File("new/data/Trash/files/IMG 0002.jpg")), "photo");
    EXPECT_FALSE(std::filesystem::exists("files/IMG 0002.jpg")) << "nothing lands in the working folder";
}

TEST(Desktop, StartsAProgramWithItsArgumentAsItStands) {
    TempDir dir;
    // Shell syntax in the argument must reach the program untouched.
    std::string name = dir.File("a b; touch injected");
    // The whole name is one argument to touch; if a shell split it at the semicolon, a second
    // command would create a file called injected.
    ASSERT_TRUE(platform::StartDetached("/usr/bin/touch", name));
    QElapsedTimer timer;
    timer.start();
    while (!platform::FileExists(name) && timer.elapsed() < 5000) QThread::msleep(10);
    EXPECT_TRUE(platform::FileExists(name));
    EXPECT_FALSE(platform::FileExists(dir.File("injected")));
    // A path with no program behind it makes StartDetached report failure.
    EXPECT_FALSE(platform::StartDetached(dir.File("no-such-program"), "x"));
}

TEST(Desktop, WorkAreaIsTheScreensUsableArea) {
    platform::Rect area = platform::WorkArea();
    EXPECT_GT(area.Width(), 0);
    EXPECT_GT(area.Height(), 0);
}
