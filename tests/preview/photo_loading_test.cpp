/*
 * Drives CPhotoEditDlg end to end through ShowPhoto and reads the preview's labels and its shown
 * PreviewImage. The tests cover the info labels, four-channel JPEGs, damaged files, the fast
 * eighth-size load followed by a full decode, and the rotate buttons. Global settings are reset
 * around each test so that a changed option does not carry into the next one. The prompter's
 * messages record what the dialog reported.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <thread>

#include "backup/backup_store.h"
#include "editor/photo_edit_dlg.h"
#include "metadata/jpeg_file.h"
#include "platform/file_status.h"
#include "preview/photo_info.h"
#include "preview/preview_dlg.h"
#include "preview/preview_settings.h"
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

    QString Info(int id) { return FindControl<QLabel>(dialog.Preview(), id)->text(); }
    const PreviewImage* Shown() { return dialog.Preview()->Image(); }

    TempDir dir;
    ScriptedPrompter prompter;
    // Members are destroyed in reverse order, so the dialog goes before the prompter and the
    // temporary folder.
    CPhotoEditDlg dialog;
};

void WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer timer;
    timer.start();
    // Events are processed while polling so the dialog's timers can fire. A timeout just returns,
    // leaving the check to the caller.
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
        // The store is saved and destroyed before ShowPhoto, so the dialog can only find the taken
        // date through the saved backup.
        backup::BackupStore store;  // as the folder's scan leaves it
        store.SetExif(path, exif);
        ASSERT_TRUE(store.Save());
    }
    ASSERT_TRUE(dialog.ShowPhoto(path));
    ASSERT_NE(Shown(), nullptr);
    const PreviewImage& display = *Shown();
    // Only a whole number of 8-pixel columns is shown, whatever the camera's width.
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
    // Turns off the fast eighth-size load so the size checks below see the full decode.
    CurrentSettings().m_bFastLoad = 0;
    ASSERT_TRUE(dialog.ShowPhoto(camera));
    EXPECT_EQ(Info(res::IDC_DATE_LABEL), "Created:") << "a date in the photo alone does not count";
    ASSERT_TRUE(dialog.ShowPhoto(path));
    EXPECT_EQ(Info(res::IDC_DATE_LABEL), "Created:");
    platform::FileStatus status;
    ASSERT_TRUE(platform::GetFileStatus(path, status));
    EXPECT_EQ(Info(res::IDC_DATE).toStdString(), LocalDateText(status.created));
    EXPECT_EQ(Info(res::IDC_SIZE).toStdString(), SizeText(status.size));
    // The label gives the stored 1203 x 803 while the shown image is cut to 1200 x 800.
    EXPECT_EQ(Info(res::IDC_PIXELS), "1203 x 803");
    EXPECT_EQ(Shown()->Width(), 1200);
    EXPECT_EQ(Shown()->Height(), 800);
}

// Four-channel photos once decoded but could not be shown.
TEST_F(LoadingFixture, CmykPhotosAreShownLikeAnyOther) {
    std::string path = dir.File("cmyk.jpg");
    WriteFile(path, MakeFlatJpeg(64, 48, JpegKind::Cmyk, 255, 0, 0, 255));
    ASSERT_TRUE(dialog.ShowPhoto(path));
    ASSERT_NE(Shown(), nullptr);
    const std::uint8_t* p = Shown()->Row(20) + 3 * 30;
    // Stored 255, 0, 0, 255 in the inverted form means no cyan and no black with full magenta and
    // yellow, which is red. Byte 2 carries red, so the display image is stored blue, green, red.
    EXPECT_GT(p[2], 240) << "red";
    EXPECT_LT(p[0], 16);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(LoadingFixture, ADamagedPhotoClearsTheFormAndSaysSo) {
    std::string good = dir.File("good.jpg"), bad = dir.File("bad.jpg");
    std::string data = MakeFlatJpeg(640, 480, JpegKind::Colour, 200, 0, 0);
    WriteFile(good, data);
    // Keeping two thirds of a valid file gives one whose header reads but whose image data ends
    // early.
    WriteFile(bad, data.substr(0, data.size() * 2 / 3));
    ASSERT_TRUE(dialog.ShowPhoto(good));
    ASSERT_NE(Shown(), nullptr);

    EXPECT_FALSE(dialog.ShowPhoto(bad));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, "Unable to read the photo file. Perhaps it\nwas moved, renamed, damaged, or deleted.");
    EXPECT_EQ(prompter.messages[0].caption, "Error Reading Photo");
    EXPECT_EQ(Shown(), nullptr) << "an empty frame, never a half-built picture";
    EXPECT_TRUE(dialog.DisplayImage().IsEmpty());
    EXPECT_EQ(Info(res::IDC_PIXELS), "");
    EXPECT_EQ(Info(res::IDC_SIZE), "");
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, res::IDC_FILE_NAME)->text(), "");
}

TEST_F(LoadingFixture, QuickSteppingShowsEighthsAndTheFullDecodeFollows) {
    std::string a = dir.File("a.jpg"), b = dir.File("b.jpg");
    WriteFile(a, MakeFlatJpeg(1203, 803, JpegKind::Colour, 0, 0, 255));
    WriteFile(b, MakeFlatJpeg(803, 1203, JpegKind::Colour, 0, 255, 0));
    ASSERT_TRUE(dialog.ShowPhoto(a));
    // The fast load only applies when stepping from one shown photo to the next.
    EXPECT_FALSE(dialog.LastLoadWasFast()) << "the first load after opening is full size";
    ASSERT_TRUE(dialog.ShowPhoto(b));
    ASSERT_TRUE(dialog.LastLoadWasFast());
    EXPECT_EQ(Shown()->Width(), 96) << "one eighth of 803 rounded up is 101, shown as 96";
    EXPECT_EQ(Info(res::IDC_PIXELS), "803 x 1203") << "the photo's own size";
    // Polls for up to 2000 ms, so a slow machine still sees the full decode.
    WaitFor([&] { return Shown() && Shown()->Width() == 800; }, 2000);
    EXPECT_EQ(Shown()->Width(), 800) << "the full decode 200 ms later";
    EXPECT_FALSE(dialog.LastLoadWasFast());

    CurrentSettings().m_bFastLoad = 0;
    // With the option off, the 800-wide check right after the step shows the first load was
    // already full size.
    ASSERT_TRUE(dialog.ShowPhoto(a));
    ASSERT_TRUE(dialog.ShowPhoto(b));
    EXPECT_FALSE(dialog.LastLoadWasFast()) << "the option is off";
    EXPECT_EQ(Shown()->Width(), 800);
}

TEST_F(LoadingFixture, RotateButtonsTurnTheDisplayImage) {
    std::string path = dir.File("a.jpg");
    WriteFile(path, MakeFlatJpeg(1203, 803, JpegKind::Colour, 1, 2, 3));
    ASSERT_TRUE(dialog.ShowPhoto(path));
    FindControl<QPushButton>(dialog.Preview(), res::ID_ROTATE_RIGHT)->click();
    EXPECT_EQ(dialog.Rotation(), 90);
    EXPECT_EQ(Shown()->Width(), 800);
    EXPECT_EQ(Shown()->Height(), 1200);
    FindControl<QPushButton>(dialog.Preview(), res::ID_ROTATE_LEFT)->click();
    FindControl<QPushButton>(dialog.Preview(), res::ID_ROTATE_LEFT)->click();
    // Two steps left from 90 pass 0 and wrap to 270. The info label keeps the photo's own size.
    EXPECT_EQ(dialog.Rotation(), 270) << "left from 0 gives 270";
    EXPECT_EQ(Info(res::IDC_PIXELS), "1203 x 803");
    FindControl<QPushButton>(dialog.Preview(), res::ID_ROTATE_RIGHT)->click();
    EXPECT_EQ(dialog.Rotation(), 0) << "right from 270 gives 0";
    EXPECT_EQ(Shown()->Width(), 1200);
    FindControl<QPushButton>(dialog.Preview(), res::ID_ROTATE_RIGHT)->click();
    // The last click leaves the photo at 90 before it is loaded again, so the reset to 0 is
    // observable.
    ASSERT_TRUE(dialog.ShowPhoto(path));
    EXPECT_EQ(dialog.Rotation(), 0) << "a new photo starts unturned";
}
