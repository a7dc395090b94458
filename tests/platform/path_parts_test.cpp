/*
 * Checks two path helpers against tables of cases. FolderWithSeparator adds a slash only to a
 * non-empty folder that does not already end in one. SplitPath cuts a path into a folder, which
 * keeps its trailing separator or becomes "." when there is none, and a name. Bytes that are not
 * UTF-8 pass through both helpers unchanged.
 */
#include <gtest/gtest.h>

#include "platform/path_parts.h"

using platform::FolderWithSeparator;
using platform::SplitPath;

TEST(PathParts, FolderWithSeparator) {
    struct Case { std::string folder, expected; } cases[] = {
        {"/photos/2004", "/photos/2004/"},
        {"/photos/2004/", "/photos/2004/"},
        {"/photos//", "/photos//"},  // separators already there are kept as they are
        {"/", "/"},
        {"", ""},                    // no folder
        {"a", "a/"},
        {".", "./"},
        {"/f\xE9te", "/f\xE9te/"},   // not UTF-8
    };
    // Streaming the input after each check names the failing case in the report.
    for (const auto& c : cases) EXPECT_EQ(FolderWithSeparator(c.folder), c.expected) << c.folder;
}

TEST(PathParts, SplitPathKeepsTheFolderSeparator) {
    struct Case { std::string path, folder, name; } cases[] = {
        {"/photos/2004/IMG_1.JPG", "/photos/2004/", "IMG_1.JPG"},
        {"/IMG_1.JPG", "/", "IMG_1.JPG"},
        {"IMG_1.JPG", ".", "IMG_1.JPG"},
        {"/photos/", "/photos/", ""},
        {"/", "/", ""},
        {"", ".", ""},
        {"photos//a.jpg", "photos//", "a.jpg"},
        {"/f\xE9te/\xFF.jpg", "/f\xE9te/", "\xFF.jpg"},
    };
    for (const auto& c : cases) {
        // Both outputs start as "unset", so a case in which SplitPath leaves one of them untouched
        // fails instead of passing on an empty default.
        std::string folder = "unset", name = "unset";
        SplitPath(c.path, &folder, &name);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
        std::string onlyName;
        // A null folder pointer must be accepted and must give the same name, so a caller that
        // wants only the name needs no scratch string.
        SplitPath(c.path, nullptr, &onlyName);
        EXPECT_EQ(onlyName, c.name) << c.path;
    }
}
