// Names a file system allows and a careless program trips over: each photo is
// listed, searched, saved, renamed and handed to an editor under its own bytes;
// and a first file name from a photo's block never renames it out of its folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

#include "backup/backup_store.h"
#include "backup/repair_queue.h"
#include "editor/auto_name.h"
#include "editor/photo_save.h"
#include "folder/folder_scan.h"
#include "folder/photo_list.h"
#include "folder/photo_search.h"
#include "metadata/jpeg_file.h"
#include "platform/desktop.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// One entry per test instance: `label` becomes the instance's name through the generator at the
// end of the suite, `name` is the photo's file name byte for byte, and `part` is a piece of that
// name which a search by file name must match.
struct HostileName {
    const char* label;
    std::string name;
    std::string part;  // what a search by file name types
};

// Each `part` is a substring of its `name`, so the search below must find exactly that one photo.
// For example, "two  sp" keeps both inner spaces, and "caf" is the readable start of a name whose
// later bytes are not UTF-8. For LongestName, 251 'n' characters plus ".jpg" make 255 bytes.
const HostileName kNames[] = {
    {"Spaces", "  two  spaces .jpg", "two  sp"},
    {"Quotes", "it's a \"quote\" `x`.jpg", "\"quote\""},
    {"LeadingDashes", "--help -rf.jpg", "--help"},
    {"Newline", "line\nbreak.jpg", "line\nb"},
    {"NotUtf8", "caf\xE9 \xFF\xFE.jpg", "caf"},
    {"Markup", "<entry>a<\\filename>&amp;b.jpg", "<\\filename>"},
    {"LongestName", std::string(251, 'n') + ".jpg", "nnnn"},
};

// Every photo in these tests starts as the bytes of the same camera sample, read again on each
// call.
std::string Sample() { return ReadFile(testing_support::TestDataPath("cameras/Canon_40D.jpg")); }

// Keeps the photos a search by file name keeps.
class SearchObserver : public folder::ScanObserver {
public:
    // The matcher is built once from criteria that hold nothing but the file-name part.
    explicit SearchObserver(const std::string& part) : m_matcher(Criteria(part)) {}
    bool AcceptPhoto(const folder::FoundFile& found, const metadata::ExifData& exif) override {
        return m_matcher.Matches(found.name, exif);
    }

private:
    // Only `fileName` is set. Every other criterion keeps its default, so only the name decides
    // the match.
    static folder::SearchCriteria Criteria(const std::string& part) {
        folder::SearchCriteria criteria;
        criteria.fileName = part;
        return criteria;
    }
    folder::PhotoMatcher m_matcher;
};

// The names a scan of the folder lists, searching for `part` when given.
std::vector<std::string> Listed(const std::string& folder, const std::string& part = {}) {
    // Each call builds its own list, backup store and repair queue, so one listing carries nothing
    // over into the next.
    folder::PhotoList list;
    backup::BackupStore backups;
    std::string restore = "Never";
    backup::RepairQueue queue(restore);
    folder::ScanTarget target{list, backups, queue, 0};
    folder::ScanObserver all;
    SearchObserver search(part);
    // The cast gives both branches of the conditional the same type, `ScanObserver&`. An empty
    // `part` passes the plain observer instead of a search.
    folder::ScanFolder(target, folder, false, false, part.empty() ? all : static_cast<folder::ScanObserver&>(search));
    std::vector<std::string> names;
    // Names come back in the list's own order.
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetName(i));
    return names;
}

// Saves the photo with a fixed caption that the test reads back afterwards.
editor::SaveResult Save(const std::string& folder, const std::string& name, const std::string& typedName,
                        backup::BackupStore& backups) {
    editor::SaveRequest request;
    request.folder = folder;
    request.loadedName = name;
    // An empty `typedName` means no rename: the request then carries the loaded name as the typed
    // one.
    request.renameEnabled = !typedName.empty();
    request.typedName = typedName.empty() ? name : typedName;
    request.fieldsChanged = true;
    request.caption = "Saved under a hostile name";
    return editor::SavePhoto(request, backups, [] { return true; });
}

class HostileNameTest : public ::testing::TestWithParam<HostileName> {
protected:
    testing_support::TempDir dir;
};

// One photo under the hostile name goes through listing, search, a save, a backup read from disk,
// an external editor and a rename.
TEST_P(HostileNameTest, IsListedSearchedSavedRenamedAndOpened) {
    const HostileName& hostile = GetParam();
    const std::string path = dir.File(hostile.name);
    WriteFile(path, Sample());

    // The folder holds only this photo, so each listing must be exactly that one name or nothing.
    EXPECT_EQ(Listed(dir.Path()), std::vector<std::string>{hostile.name});
    EXPECT_EQ(Listed(dir.Path(), hostile.part), std::vector<std::string>{hostile.name});
    EXPECT_TRUE(Listed(dir.Path(), "no such part").empty());

    {
        // The store lives in its own block, so it has ended before the photo is read back below.
        backup::BackupStore backups;
        ASSERT_TRUE(Save(dir.Path(), hostile.name, {}, backups).Ok());
    }
    metadata::ExifData saved;
    ASSERT_TRUE(metadata::ReadPhotoExif(path, saved));
    EXPECT_EQ(saved.GetCaption(), "Saved under a hostile name");
    // The save stored a first file name, and the rename at the end must carry that same value
    // over.
    EXPECT_TRUE(saved.GetOriginalFileName());
    // The backup file keeps the record under the name, and every record after it.
    WriteFile(dir.File("after.jpg"), Sample());
    {
        backup::BackupStore backups;
        ASSERT_TRUE(Save(dir.Path(), "after.jpg", {}, backups).Ok());
    }
    for (const std::string& name : {hostile.name, std::string("after.jpg")}) {
        // A fresh store per name can only see what the two saves put on disk, not anything a live
        // store still held.
        backup::BackupStore fresh;
        metadata::ExifData backedUp;
        EXPECT_TRUE(fresh.GetExif(dir.File(name), backedUp)) << name;
        EXPECT_EQ(backedUp.GetCaption(), "Saved under a hostile name") << name;
    }

    // An editor gets the path as its one argument, byte for byte.
    const std::string editor = dir.File("editor.sh"), received = dir.File("received");
    // The script writes the argument count and the first argument to a ".part" file, then moves it
    // into place. The polling loop therefore never reads a half-written result.
    WriteFile(editor, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" + received + ".part'\nmv '" + received +
                          ".part' '" + received + "'\n");
    // Makes the script executable so it can be started directly.
    chmod(editor.c_str(), 0755);
    ASSERT_TRUE(platform::StartDetached(editor, path));
    // Polls every 10 ms for at most 500 rounds, about five seconds in all.
    for (int i = 0; i < 500 && !std::filesystem::exists(received); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // "1|" followed by the path proves exactly one argument arrived unchanged, even for a name
    // with a newline or leading dashes.
    EXPECT_EQ(ReadFile(received), "1|" + path);

    backup::BackupStore backups;
    // A rename to a plain name. The old path must vanish and the first file name must survive.
    editor::SaveResult renamed = Save(dir.Path(), hostile.name, "Renamed.jpg", backups);
    ASSERT_TRUE(renamed.Ok());
    EXPECT_FALSE(std::filesystem::exists(path));
    metadata::ExifData moved;
    ASSERT_TRUE(metadata::ReadPhotoExif(dir.File("Renamed.jpg"), moved));
    EXPECT_EQ(moved.GetOriginalFileName(), saved.GetOriginalFileName());
}

// The generator returns each label as the instance name. The labels hold only letters because test
// names may not contain other characters.
INSTANTIATE_TEST_SUITE_P(Names, HostileNameTest, ::testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.label); });

// The automatic name made from a first file name stored in the block: whatever
// that name holds, the photo stays in its folder.
TEST(FirstFileName, NeverLeadsARenameOutOfTheFolder) {
    // First names that point to a parent folder, an absolute path or a subfolder, that are ".."
    // alone, or that hide a separator behind a backslash or a newline.
    const std::string kFirstNames[] = {"../escaped.jpg", "../../tmp/escaped.jpg", "/tmp/escaped.jpg",
                                       "sub/escaped.jpg", "..", "..\\escaped.jpg", "\n../escaped.jpg"};
    for (const std::string& first : kFirstNames) {
        SCOPED_TRACE(first);
        testing_support::TempDir dir;
        // The trailing slash is needed because paths are built by plain concatenation, as in
        // `folder + "IMG_0001.JPG"` below.
        const std::string folder = dir.File("photos") + "/";
        std::filesystem::create_directory(folder);
        metadata::ExifData block;
        block.SetOriginalFileName(first);
        WriteFile(folder + "IMG_0001.JPG", Sample());
        ASSERT_TRUE(metadata::WritePhotoExif(folder + "IMG_0001.JPG", block));

        editor::AutoNameState state;
        state.photoLoaded = true;
        state.loadedName = "IMG_0001.JPG";
        // The state carries the same first name the block holds, so the automatic name is built
        // from it.
        state.originalName = first;
        state.format = "%O";
        std::string typed = editor::MakeAutoName(state, {}).name;
        backup::BackupStore backups;
        // The save's result is not checked: whether it succeeds or fails, the photo must stay
        // inside "photos".
        Save(folder, "IMG_0001.JPG", typed, backups);

        // The temporary folder must still hold only "photos", so no rename created or reached a
        // folder beside it.
        EXPECT_EQ(testing_support::FolderNames(dir), std::vector<std::string>{"photos"});
        std::vector<std::string> photos = Listed(folder);
        ASSERT_EQ(photos.size(), 1u);
        // The one listed name has no separator, so it names a file directly inside the folder.
        EXPECT_EQ(photos[0].find('/'), std::string::npos);
    }
}

}  // namespace
