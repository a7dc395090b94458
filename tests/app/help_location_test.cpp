/*
 * Checks that FindHelpPage finds the help pages from the executable's path in each of three
 * layouts, splits a topic into a file and an anchor, and gives an empty file when nothing fits.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/help_location.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

TEST(HelpLocation, FindsThePagesBesideAboveOrInstalled) {
    struct Case { const char* pages; const char* exe; } cases[] = {
        {"build/help/", "build/vantelo"},                 // beside the executable
        {"help/", "bin/vantelo"},                         // in the folder above
        {"usr/share/vantelo/help/", "usr/bin/vantelo"},   // installed
    };
    for (const auto& c : cases) {
        TempDir dir;
        std::filesystem::create_directories(dir.File(c.pages));
        std::filesystem::create_directories(std::filesystem::path(dir.File(c.exe)).parent_path());
        WriteFile(dir.File(c.pages) + "index.htm", "start");
        WriteFile(dir.File(c.pages) + "Folder.htm", "folder");
        // An empty topic opens index.htm.
        HelpPage start = FindHelpPage(dir.File(c.exe), "");
        EXPECT_EQ(ReadFile(start.file), "start") << c.pages;
        HelpPage topic = FindHelpPage(dir.File(c.exe), "Folder.htm#SearchForFiles");
        EXPECT_EQ(ReadFile(topic.file), "folder") << c.pages;
        EXPECT_EQ(topic.anchor, "SearchForFiles");
        EXPECT_TRUE(FindHelpPage(dir.File(c.exe), "Missing.htm").file.empty());
        // A topic that climbs out of the help folder is refused, even though the file it names
        // exists.
        EXPECT_TRUE(FindHelpPage(dir.File(c.exe), "../help/index.htm").file.empty());
    }
    TempDir empty;
    // With no help folder anywhere, even the start page is empty.
    EXPECT_TRUE(FindHelpPage(empty.File("vantelo"), "").file.empty());
}
