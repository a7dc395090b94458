/*
 * Formats the texts of the preview's Photo Info box: the pixel dimensions, the size in kilobytes
 * and a local date and time. It also picks which date is shown and which one names the file, and
 * turns a caption's line ends into CR LF pairs.
 */
#include "preview/photo_info.h"

#include <cstdio>

#include "platform/file_status.h"

std::string PixelsText(int width, int height) {
    char text[32];
    std::snprintf(text, sizeof text, "%d x %d", width, height);
    return text;
}

std::string SizeText(std::int64_t bytes) {
    // Integer division truncates: 1536 bytes show as "1 Kb", and anything below 1024 as "0 Kb".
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
    // Without a file status only pixelsText is filled, and haveStatus stays false.
    if (!status) return info;
    info.haveStatus = true;
    info.dateLabel = takenDate ? "Taken:" : "Created:";
    info.shownDate = takenDate ? *takenDate : status->created;
    info.modified = status->modified;
    // The naming date is the earlier of the shown date and the modification time.
    info.namingDate = info.shownDate < info.modified ? info.shownDate : info.modified;
    info.dateText = LocalDateText(info.shownDate);
    info.sizeText = SizeText(status->size);
    return info;
}

std::string CaptionWithCrLf(const std::string& caption) {
    // Existing pairs step aside as four vertical tabs while lone line feeds
    // get their carriage return, then come back.
    static const std::string kHeld = "\v\v\v\v";
    // For "a\nb\r\nc", held becomes "a\nb" plus four vertical tabs plus "c", and result becomes
    // "a\r\nb\r\nc"; a lone "\r" passes through as it is.
    std::string held;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '\r' && i + 1 < caption.size() && caption[i + 1] == '\n') {
            held += kHeld;
            ++i;
        } else {
            held += caption[i];
        }
    }
    std::string result;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (held.compare(i, kHeld.size(), kHeld) == 0) {
            result += "\r\n";
            i += kHeld.size() - 1;
        } else if (held[i] == '\n') {
            result += "\r\n";
        } else {
            result += held[i];
        }
    }
    return result;
}
