/*
 * Checks the photo summary helpers. SizeText turns a byte count into whole kilobytes.
 * MakePhotoInfo builds a photo's labels and texts from its pixel size, its file status and an
 * optional taken time. LocalDateText writes a time in local time. The tests fix which date is
 * shown, which date names the photo, and what stays empty without a file status.
 */
#include <gtest/gtest.h>

#include "imaging/photo_info.h"
#include "platform/file_status.h"

TEST(PhotoInfo, SizeTextCountsWholeKilobytes) {
    // 1500000 / 1024 is 1464.8, shown as 1464, so the kilobytes are cut down rather than rounded;
    // 1000 bytes likewise gives 0.
    EXPECT_EQ(SizeText(1500000), "1464 Kb");
    EXPECT_EQ(SizeText(1000), "0 Kb");
    EXPECT_EQ(SizeText(1024), "1 Kb");
}

TEST(PhotoInfo, TakenDateFromTheBlockElseTheCreationTime) {
    platform::FileStatus status;
    status.size = 1500000;
    status.created = 1000000000;   // 2001-09-09
    status.modified = 1100000000;  // 2004-11-09
    // No taken time is passed, so both the label and the shown date fall back to the file's
    // creation time.
    PhotoInfo created = MakePhotoInfo(1203, 803, &status, std::nullopt);
    EXPECT_EQ(created.dateLabel, "Created:");
    EXPECT_EQ(created.shownDate, status.created);
    EXPECT_EQ(created.dateText, LocalDateText(status.created));
    EXPECT_EQ(created.pixelsText, "1203 x 803");
    EXPECT_EQ(created.sizeText, "1464 Kb");
    EXPECT_EQ(created.namingDate, status.created) << "the earlier date names the photo";

    // Given a taken time, the label and the shown date follow it, while the naming date here comes
    // from the file's modification time.
    PhotoInfo taken = MakePhotoInfo(1203, 803, &status, std::time_t(1200000000));
    EXPECT_EQ(taken.dateLabel, "Taken:");
    EXPECT_EQ(taken.shownDate, 1200000000);
    EXPECT_EQ(taken.namingDate, status.modified) << "modified before taken: the modification time";
    EXPECT_EQ(taken.modified, status.modified);
}

TEST(PhotoInfo, UnreadableStatusLeavesDateAndSizeEmpty) {
    // Without a file status the label still follows the taken time, yet the date text stays empty
    // as well as the size; the pixel text needs only width and height.
    PhotoInfo info = MakePhotoInfo(640, 480, nullptr, std::time_t(1200000000));
    EXPECT_EQ(info.dateLabel, "Taken:");
    EXPECT_EQ(info.dateText, "");
    EXPECT_EQ(info.sizeText, "");
    EXPECT_EQ(info.pixelsText, "640 x 480");
}

TEST(PhotoInfo, LocalDateTextFormat) {
    std::tm local{};
    // tm_mon counts from 0, so 4 is the fifth month; tm_isdst of -1 lets mktime settle daylight
    // saving, so the round trip holds in any time zone.
    local.tm_year = 2007 - 1900, local.tm_mon = 4, local.tm_mday = 3;
    local.tm_hour = 14, local.tm_min = 5, local.tm_sec = 9, local.tm_isdst = -1;
    EXPECT_EQ(LocalDateText(std::mktime(&local)), "2007-05-03 14:05:09");
}

