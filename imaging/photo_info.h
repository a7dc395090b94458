#pragma once
// The info texts shown under the preview: pixel size, date taken or created,
// file size, and the dates the editing state keeps.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace platform {
struct FileStatus;
}

struct PhotoInfo {
    std::string dateLabel = "Taken:";  // "Taken:" or "Created:"
    std::string dateText;
    std::string pixelsText;
    std::string sizeText;
    std::time_t shownDate = 0;   // m_timeTaken: taken, else created
    std::time_t modified = 0;    // m_timeModified
    std::time_t namingDate = 0;  // m_timePhoto: the earlier of the two
    bool haveStatus = false;
};

// width/height: the photo's own full size, upright as its orientation says
// and not turned by the user. status: nothing when the file's status could not
// be read. takenDate: the taken date the backed-up block holds, if any.
// damaged: the image data was cut short or corrupt, which the pixels text says.
PhotoInfo MakePhotoInfo(int width, int height, const platform::FileStatus* status,
                        std::optional<std::time_t> takenDate, bool damaged = false);

std::string PixelsText(int width, int height);
std::string SizeText(std::int64_t bytes);
std::string LocalDateText(std::time_t time);
