/*
 * Checks how the editor loads a photo and shows it in the preview. It covers the date, pixel and
 * size text beside the photo, what a file that does not decode or is cut short leaves,
 * four-channel and rotated photos, the quick eighth-size decode and the full decode that replaces
 * it, and the rotate buttons. A derived fixture builds a scanned folder and steps through it while
 * the neighbours are decoded ahead. Settings are reset at both ends of each test. The fixture's
 * members are destroyed in reverse order, so the dialog goes before the prompter and the temporary
 * folder it uses.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <thread>

#include "app/current_settings.h"
#include "backup/backup_store.h"
#include "folder/folder_scan.h"
#include "editor/photo_edit_dlg.h"
#include "imaging/photo_info.h"
#include "metadata/jpeg_file.h"
#include "platform/file_status.h"
#include "preview/preview_dlg.h"
#include "res/control_names.h"
#include "res/resource.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

struct LoadingFixture : ::testing::Test {
    LoadingFixture() { CurrentSettings() = AppSettings{}; }
    ~LoadingFixture() override { CurrentSettings() = AppSettings{}; }

    // Reads a label on the preview by its resource id.
    QString Info(int id) { return FindControl<QLabel>(dialog.Preview(), id)->text(); }
    // Null while nothing is shown, which the tests check after a failed load.
    const PreviewImage* Shown() { return dialog.Preview()->Image(); }

    TempDir dir;
    ScriptedPrompter prompter;
    CPhotoEditDlg dialog;
};

// Returns nothing, so callers check the condition again after it. Each round handles events for up
// to 10 ms and then sleeps 5 ms, giving background decoding time to finish, until the condition
// holds or ms have passed.
void WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

TEST_F(LoadingFixture, ACameraPhotoIsShownWithTheTakenDateOfItsBackup) {
    std::string path = CopyTestData("cameras/Canon_40D.jpg", dir.File("Canon_40D.jpg"));
    metadata::ExifData exif;
    ASSERT_TRUE(metadata::ReadPhotoExif(path, exif));
    ASSERT_TRUE(exif.GetDateTaken());
    {
        // Written and saved in an inner scope, so the backup file is on disk and the store is gone
        // before the dialog reads it.
        backup::BackupStore store;  // as the folder's scan leaves it
        store.SetExif(path, exif);
        ASSERT_TRUE(store.Save());
    }
    ASSERT_TRUE(dialog.ShowPhoto(path));
    ASSERT_NE(Shown(), nullptr);
    const PreviewImage& display = *Shown();
    // The shown image's width is cut to a multiple of 8.
    EXPECT_EQ(display.Width() % 8, 0);
    EXPECT_EQ(Info(res::IDC_DATE_LABEL), "Taken:") << "the camera recorded when";
    EXPECT_EQ(Info(res::IDC_DATE).toStdString(), LocalDateText(*exif.GetDateTaken()));
    EXPECT_TRUE(Info(res::IDC_PIXELS).contains(" x "));
    EXPECT_TRUE(Info(res::IDC_SIZE).endsWith(" Kb"));
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, res::IDC_FILE_NAME)->text(), "Canon_40D.jpg");
}

TEST_F(LoadingFixture, WithoutABackedUpTakenDateTheCreationTimeShows) {
    std::string path = dir.File("plain.jpg");
    WriteFile(path, MakeFlatJpeg(1203, 803, JpegKind::Colour, 10, 20, 30));
    std::string camera = CopyTestData("cameras/Canon_40D.jpg", dir.File("Canon_40D.jpg"));
    // Fast load is turned off so that each photo is decoded at full size.
    CurrentSettings().m_bFastLoad = 0;
    ASSERT_TRUE(dialog.ShowPhoto(camera));
    // The camera photo has a taken date in its own EXIF but none in a backup, so it still shows
    // the creation time.
    EXPECT_EQ(Info(res::IDC_DATE_LABEL), "Created:") << "a date in the photo alone does not count";
    ASSERT_TRUE(dialog.ShowPhoto(path));
    EXPECT_EQ(Info(res::IDC_DATE_LABEL), "Created:");
    platform::FileStatus status;
    ASSERT_TRUE(platform::GetFileStatus(path, status));
    EXPECT_EQ(Info(res::IDC_DATE).toStdString(), LocalDateText(status.created));
    EXPECT_EQ(Info(res::IDC_SIZE).toStdString(), SizeText(status.size));
    EXPECT_EQ(Info(res::IDC_PIXELS), "1203 x 803");
    // 1203 x 803 is shown as 1200 x 800, each side cut down to a multiple of 8, while the pixel
    // text keeps the photo's own size.
    EXPECT_EQ(Shown()->Width(), 1200);
    EXPECT_EQ(Shown()->Height(), 800);
}

// Four-channel photos once decoded but could not be shown.
TEST_F(LoadingFixture, CmykPhotosAreShownLikeAnyOther) {
    std::string path = dir.File("cmyk.jpg");
    WriteFile(path, MakeFlatJpeg(64, 48, JpegKind::Cmyk, 255, 0, 0, 255));
    ASSERT_TRUE(dialog.ShowPhoto(path));
    ASSERT_NE(Shown(), nullptr);
    // Row 20, pixel 30, at 3 bytes a pixel.
    const std::uint8_t* p = Shown()->Row(20) + 3 * 30;
    // Red is checked at byte 2 and blue at byte 0.
    EXPECT_GT(p[2], 240) << "red";
    EXPECT_LT(p[0], 16);
    // No message box was raised for a four-channel photo.
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(LoadingFixture, APhotoThatDoesNotDecodeClearsTheFormAndSaysSo) {
    std::string good = dir.File("good.jpg"), bad = dir.File("bad.jpg");
    std::string data = MakeFlatJpeg(640, 480, JpegKind::Colour, 200, 0, 0);
    WriteFile(good, data);
    // Keeps only the first 300 bytes of a valid file.
    WriteFile(bad, data.substr(0, 300));  // cut short in its tables
    ASSERT_TRUE(dialog.ShowPhoto(good));
    ASSERT_NE(Shown(), nullptr);

    // The failed load returns false, raises exactly one message and clears everything the good
    // photo had filled in.
    EXPECT_FALSE(dialog.ShowPhoto(bad));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "Unable to read the photo file. Perhaps it\nwas moved, renamed, damaged, or deleted.");
    EXPECT_EQ(prompter.messages[0].caption, "Error Reading Photo");
    EXPECT_EQ(Shown(), nullptr) << "an empty frame, never a half-built picture";
    EXPECT_TRUE(dialog.Display().Image().IsEmpty());
    EXPECT_EQ(Info(res::IDC_PIXELS), "");
    EXPECT_EQ(Info(res::IDC_SIZE), "");
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, res::IDC_FILE_NAME)->text(), "");
}

TEST_F(LoadingFixture, ACutShortPhotoShowsWhatDecodesAndSaysItIsDamaged) {
    unsigned seed = 3;
    std::string data = MakeJpeg(640, 480, JpegKind::Colour, [&](int, int, std::uint8_t* out) {
        // A linear congruential step; its bits 16 to 19 add 0 to 15 to the red, giving 200 to 215,
        // so the pixels are not flat.
        seed = seed * 1103515245u + 12345u;
        out[0] = static_cast<std::uint8_t>(200 + ((seed >> 16) & 15));
        out[1] = out[2] = 0;
    });
    std::string path = dir.File("cut.jpg");
    // Only the first half of the encoded bytes is kept.
    WriteFile(path, data.substr(0, data.size() / 2));
    // A partly decoded photo still counts as loaded and raises no message; only the pixel text
    // says it is damaged.
    ASSERT_TRUE(dialog.ShowPhoto(path));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(Info(res::IDC_PIXELS), "640 x 480 (damaged)");
    ASSERT_NE(Shown(), nullptr);
    // Near the top-left corner, at row 8 and pixel 8, inside the part that decodes.
    const std::uint8_t* top = Shown()->Row(8) + 3 * 8;
    // Near the bottom, at row 470 and pixel 600, past where the cut data ends.
    const std::uint8_t* bottom = Shown()->Row(470) + 3 * 600;
    EXPECT_GT(top[2], 180) << "the part that decodes";
    EXPECT_NEAR(bottom[0], 128, 4) << "the rest grey";
    EXPECT_NEAR(bottom[2], 128, 4);
}

// The samples hold one scene stored turned four ways (each saved again, so
// they differ a little); each is shown upright, with its upright size, far
// more like the one stored upright than when turned upside down from there.
TEST_F(LoadingFixture, OrientationSamplesAreShownUpright) {
    struct Case {
        const char* name;
        const char* reference;
        const char* pixels;
    } cases[] = {
        {"landscape_3.jpg", "landscape_1.jpg", "600 x 450"}, {"landscape_6.jpg", "landscape_1.jpg", "600 x 450"},
        {"landscape_8.jpg", "landscape_1.jpg", "600 x 450"}, {"portrait_6.jpg", "portrait_1.jpg", "450 x 600"},
    };
    // Fast load off, so each photo is compared at full size.
    CurrentSettings().m_bFastLoad = 0;
    // Means of 8 x 8 patches over a grid, as the preview is given the photo.
    auto patches = [&] {
        std::vector<int> means;
        const PreviewImage& shown = *Shown();
        for (int py = 0; py < 6; ++py) {
            for (int px = 0; px < 6; ++px) {
                // Centres of a 6 x 6 grid of cells: for a width of 600, px 0 gives x = 50 and px 5
                // gives x = 550.
                int x = shown.Width() * (2 * px + 1) / 12, y = shown.Height() * (2 * py + 1) / 12, sum = 0;
                for (int j = y; j < y + 8; ++j)
                    for (int i = 3 * x; i < 3 * (x + 8); ++i) sum += shown.Row(j)[i];
                // 8 rows of 8 pixels at 3 bytes each make 192 values, so the sum divided by 192 is
                // the patch's mean.
                means.push_back(sum / 192);
            }
        }
        return means;
    };
    auto difference = [](const std::vector<int>& a, const std::vector<int>& b) {
        int total = 0;
        for (std::size_t i = 0; i < a.size(); ++i) total += std::abs(a[i] - b[i]);
        // The mean absolute difference over the 36 patches.
        return total / static_cast<int>(a.size());
    };
    auto show = [&](const char* name) {
        std::string path = dir.File(name);
        // Each sample is copied into the temporary folder only once, although several cases share
        // a reference.
        if (!platform::PathExists(path)) CopyTestData(std::string("orientation/") + name, path);
        EXPECT_TRUE(dialog.ShowPhoto(path)) << name;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.reference);
        std::vector<int> want = patches();
        show(c.name);
        EXPECT_EQ(Info(res::IDC_PIXELS), c.pixels);
        // Picks by the first character of the pixel text: the 450-wide portrait is shown 448 wide,
        // cut down to a multiple of 8.
        EXPECT_EQ(Shown()->Width(), c.pixels[0] == '6' ? 600 : 448);
        int upright = difference(patches(), want);
        // Rotate Right twice turns it from upright.
        FindControl<QPushButton>(dialog.Preview(), res::ID_ROTATE_RIGHT)->click();
        // Two right turns make 180 degrees, and the pixel text stays the same.
        FindControl<QPushButton>(dialog.Preview(), res::ID_ROTATE_RIGHT)->click();
        EXPECT_EQ(Info(res::IDC_PIXELS), c.pixels);
        int upsideDown = difference(patches(), want);
        EXPECT_LE(upright, 20) << "upside down: " << upsideDown;
        // The upright match is required to be less than a third of the upside-down difference.
        EXPECT_LT(upright * 3, upsideDown) << "upright: " << upright;
    }
}

TEST_F(LoadingFixture, QuickSteppingShowsEighthsAndTheFullDecodeFollows) {
    std::string a = dir.File("a.jpg"), b = dir.File("b.jpg");
    WriteFile(a, MakeFlatJpeg(1203, 803, JpegKind::Colour, 0, 0, 255));
    WriteFile(b, MakeFlatJpeg(803, 1203, JpegKind::Colour, 0, 255, 0));
    ASSERT_TRUE(dialog.ShowPhoto(a));
    // The first photo after opening is decoded at full size even with fast load on.
    EXPECT_FALSE(dialog.Display().LastLoadWasFast()) << "the first load after opening is full size";
    ASSERT_TRUE(dialog.ShowPhoto(b));
    ASSERT_TRUE(dialog.Display().LastLoadWasFast());
    // Fast load decodes at an eighth: 803 / 8 rounded up is 101, and cut to a multiple of 8 that
    // is 96.
    EXPECT_EQ(Shown()->Width(), 96) << "one eighth of 803 rounded up is 101, shown as 96";
    EXPECT_EQ(Info(res::IDC_PIXELS), "803 x 1203") << "the photo's own size";
    // Waits up to 2 s for the full decode to replace the eighth; the next line checks the result,
    // since the wait itself reports nothing.
    WaitFor([&] { return Shown() && Shown()->Width() == 800; }, 2000);
    EXPECT_EQ(Shown()->Width(), 800) << "the full decode 200 ms later";
    EXPECT_FALSE(dialog.Display().LastLoadWasFast());

    // With the option off, the same step decodes at full size at once.
    CurrentSettings().m_bFastLoad = 0;
    ASSERT_TRUE(dialog.ShowPhoto(a));
    ASSERT_TRUE(dialog.ShowPhoto(b));
    EXPECT_FALSE(dialog.Display().LastLoadWasFast()) << "the option is off";
    EXPECT_EQ(Shown()->Width(), 800);
}

TEST_F(LoadingFixture, RotateButtonsTurnTheDisplayImage) {
    std::string path = dir.File("a.jpg");
    WriteFile(path, MakeFlatJpeg(1203, 803, JpegKind::Colour, 1, 2, 3));
    ASSERT_TRUE(dialog.ShowPhoto(path));
    FindControl<QPushButton>(dialog.Preview(), res::ID_ROTATE_RIGHT)->click();
    // A right turn swaps the shown sides: 1200 x 800 becomes 800 x 1200.
    EXPECT_EQ(dialog.State().rotation, 90);
    EXPECT_EQ(Shown()->Width(), 800);
    EXPECT_EQ(Shown()->Height(), 1200);
    FindControl<QPushButton>(dialog.Preview(), res::ID_ROTATE_LEFT)->click();
    // From 90, two left turns give 0 and then 270.
    FindControl<QPushButton>(dialog.Preview(), res::ID_ROTATE_LEFT)->click();
    EXPECT_EQ(dialog.State().rotation, 270) << "left from 0 gives 270";
    // The pixel text keeps the photo's stored size whatever the turn.
    EXPECT_EQ(Info(res::IDC_PIXELS), "1203 x 803");
    FindControl<QPushButton>(dialog.Preview(), res::ID_ROTATE_RIGHT)->click();
    EXPECT_EQ(dialog.State().rotation, 0) << "right from 270 gives 0";
    EXPECT_EQ(Shown()->Width(), 1200);
    // Leaves a turn of 90 in place, to show that loading a photo resets it.
    FindControl<QPushButton>(dialog.Preview(), res::ID_ROTATE_RIGHT)->click();
    ASSERT_TRUE(dialog.ShowPhoto(path));
    EXPECT_EQ(dialog.State().rotation, 0) << "a new photo starts unturned";
}

namespace {

// A folder of photos, each one flat colour that names its place in the list.
struct SteppingFixture : LoadingFixture {
    void MakeFolder(int count, int width, int height, bool fastLoad = false) {
        for (int i = 0; i < count; ++i) {
            char name[32];
            // Zero-padded names keep the photos in index order.
            std::snprintf(name, sizeof name, "photo%03d.jpg", i);
            // Photo i is flat with red i * 5, so the shown red tells which photo is on screen.
            WriteFile(dir.File(name), MakeFlatJpeg(width, height, JpegKind::Colour, static_cast<std::uint8_t>(i * 5), 0, 0));
        }
        CurrentSettings().m_bFastLoad = fastLoad;
        folder::ScanObserver observer;
        // The scan opens the folder in the dialog, and the stepping and prefetch tests start from
        // it.
        dialog.OpenFolder().ScanFolder(dir.Path(), false, false, observer);
    }
    // Red is byte 2 of pixel 4 in row 4.
    int ShownRed() { return Shown()->Row(4)[3 * 4 + 2]; }
};

}  // namespace

// The neighbours are decoded ahead; one rewritten on disk after that is shown
// as it is now, also when its size and time were put back as they were.
TEST_F(SteppingFixture, APrefetchedPhotoChangedOnDiskIsShownAsChanged) {
    MakeFolder(3, 160, 120);
    // Lets the neighbours finish decoding before the file is changed under them.
    dialog.Display().Prefetcher().WaitIdle();
    std::string next = dir.File("photo001.jpg");
    platform::FileStatus before;
    ASSERT_TRUE(platform::GetFileStatus(next, before));
    std::string changed = MakeFlatJpeg(160, 120, JpegKind::Colour, 0, 0, 250);
    // Same size, blue instead of red; the times are then set back to those read before.
    WriteFile(next, changed);
    ASSERT_TRUE(platform::SetFileTimes(next, before));
    dialog.StepBy(1);
    EXPECT_NEAR(Shown()->Row(4)[3 * 4], 250, 4) << "blue now";
    EXPECT_NEAR(ShownRed(), 0, 4);

    // Quick steps to photos decoded ahead show them at full size at once,
    // where a decode of its own would be an eighth; stepping back shows the
    // photo left.
    CurrentSettings().m_bFastLoad = 1;
    dialog.Display().Prefetcher().WaitIdle();
    dialog.StepBy(1);
    EXPECT_FALSE(dialog.Display().LastLoadWasFast());
    EXPECT_EQ(Shown()->Width(), 160);
    // photo002 has red 2 * 5 = 10.
    EXPECT_NEAR(ShownRed(), 10, 4);
    dialog.StepBy(-1);
    EXPECT_FALSE(dialog.Display().LastLoadWasFast());
    EXPECT_EQ(Shown()->Width(), 160);
    EXPECT_NEAR(Shown()->Row(4)[3 * 4], 250, 4);
}

TEST_F(SteppingFixture, ADamagedNeighbourSaysSoOnlyWhenReached) {
    MakeFolder(2, 64, 48);
    // Text instead of a JPEG, written before the prefetch runs.
    WriteFile(dir.File("photo001.jpg"), "not a photo at all");
    dialog.Display().Prefetcher().WaitIdle();
    EXPECT_TRUE(prompter.messages.empty()) << "nothing said while it was decoded ahead";
    dialog.StepBy(1);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].caption, "Error Reading Photo");
}

// Stepping through 50 photos keeps the current one and two neighbours in
// memory, never more.
TEST_F(SteppingFixture, MemoryStaysBoundedWhileStepping) {
    constexpr int kWidth = 640, kHeight = 480;
    std::int64_t idle = PreviewImage::LiveBytes();
    MakeFolder(50, kWidth, kHeight);
    // The bytes of one decoded photo: the row stride for 640 pixels at 3 bytes, times 480 rows.
    const std::int64_t photoBytes = static_cast<std::int64_t>(RowStride(kWidth, 3)) * kHeight;
    std::int64_t peak = 0;
    // 49 steps go from photo 0 to photo 49; the peak is sampled before and after each step.
    for (int step = 0; step < 49; ++step) {
        dialog.Display().Prefetcher().WaitIdle();
        peak = std::max(peak, PreviewImage::LiveBytes() - idle);
        int before = dialog.OpenFolder().Photos().GetCurrent();
        dialog.StepBy(1);
        ASSERT_EQ(dialog.OpenFolder().Photos().GetCurrent(), before + 1);
        peak = std::max(peak, PreviewImage::LiveBytes() - idle);
        // With 50 photos the red goes up to 245, so the modulo never wraps.
        EXPECT_NEAR(ShownRed(), (step + 1) * 5 % 256, 4) << "step " << step;
    }
    EXPECT_LE(peak, 3 * photoBytes);
    EXPECT_GE(peak, 2 * photoBytes) << "the neighbours were decoded ahead";
    // A new folder or a search: the neighbours no longer apply (one spare
    // block stays for the next decode).
    dialog.StepBy(-1);
    dialog.Display().Prefetcher().WaitIdle();
    EXPECT_EQ(PreviewImage::LiveBytes() - idle, 3 * photoBytes);
    // Clearing the list drops the neighbours and leaves at most two photos' worth of blocks.
    dialog.OpenFolder().ClearPhotoList();
    EXPECT_LE(PreviewImage::LiveBytes() - idle, 2 * photoBytes);
}
