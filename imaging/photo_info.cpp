/*
 * Builds the texts and dates shown under a preview: the pixel size always, and the label, date,
 * file size and dates kept for the editing state only when the file's status is known.
 */
#include "imaging/photo_info.h"

#include <cstdio>

#include "platform/file_status.h"

std::string PixelsText(int width, int height) {
    char text[32];
    std::snprintf(text, sizeof text, "%d x %d", width, height);
    return text;
}

std::string SizeText(std::int64_t bytes) {
    // Whole kilobytes, truncated: 1536 bytes read "1 Kb", and anything under 1024 reads "0 Kb".
    return std::to_string(bytes / 1024) + " Kb";
}

std::string LocalDateText(std::time_t time) {
    std::tm local{};
    if (!localtime_r(&time, &local)) return {};
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

PhotoInfo MakePhotoInfo(int width, int height, const platform::FileStatus* status,
                        std::optional<std::time_t> takenDate, bool damaged) {
    PhotoInfo info;
    info.pixelsText = PixelsText(width, height);
    if (damaged) info.pixelsText += " (damaged)";
    // Without a status, haveStatus stays false and every date and text but the pixels keeps its
    // default.
    if (!status) return info;
    info.haveStatus = true;
    info.dateLabel = takenDate ? "Taken:" : "Created:";
    info.shownDate = takenDate ? *takenDate : status->created;
    info.modified = status->modified;
    info.namingDate = info.shownDate < info.modified ? info.shownDate : info.modified;
    info.dateText = LocalDateText(info.shownDate);
    info.sizeText = SizeText(status->size);
    return info;
}

