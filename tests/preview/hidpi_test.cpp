// The preview on a screen of two device pixels per pixel (run with
// QT_SCALE_FACTOR=2): the photo is drawn at the screen's own sharpness.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include "app/current_settings.h"
#include "editor/photo_edit_dlg.h"
#include "preview/preview_dlg.h"
#include "preview/preview_frame.h"
#include "tests/support/jpeg_fixture.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

TEST(HiDpiPreview, EveryDevicePixelShowsItsOwnPhotoPixel) {
    CurrentSettings() = AppSettings{};
    CurrentSettings().m_bFastScale = 0;
    TempDir dir;
    // Columns alternately black and white: drawn at half the screen's
    // resolution, each pair of columns averages to one grey.
    std::string path = dir.File("stripes.jpg");
    JpegOptions exact;
    exact.quality = 100;
    WriteFile(path, MakeJpeg(800, 600, JpegKind::Grey, [](int x, int, std::uint8_t* out) {
        out[0] = x % 2 ? 255 : 0;
    }, exact));
    CPhotoEditDlg dialog;
    dialog.OpenFolder().CancelStartup();
    dialog.show();
    QApplication::processEvents();
    ASSERT_EQ(dialog.Preview()->devicePixelRatioF(), 2.0) << "run with QT_SCALE_FACTOR=2";
    ASSERT_TRUE(dialog.ShowPhoto(path));
    dialog.Preview()->SetZoom(0.5f);  // one photo pixel per device pixel
    QImage shown = dialog.Preview()->Frame()->grab().toImage();
    ASSERT_EQ(shown.devicePixelRatio(), 2.0);
    int y = shown.height() / 2, sharp = 0, pairs = 0;
    for (int x = shown.width() / 2 - 50; x < shown.width() / 2 + 50; ++x, ++pairs)
        sharp += std::abs(qGray(shown.pixel(x, y)) - qGray(shown.pixel(x + 1, y))) > 128;
    EXPECT_GT(sharp, pairs * 9 / 10) << "neighbouring device pixels show neighbouring photo columns";
}
