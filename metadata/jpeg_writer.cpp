#include "metadata/jpeg_file.h"

#include <vector>

#include "metadata/jpeg_error.h"
#include "metadata/jpeg_segments.h"
#include "platform/atomic_file.h"
#include "platform/diagnostics.h"
#include "platform/file_status.h"

namespace metadata {

namespace {

void WriteMarker(platform::AtomicFile& target, int marker) {
    const char bytes[2] = {'\xFF', static_cast<char>(marker)};
    target.Write(bytes, 2);
}

void WriteSegment(platform::AtomicFile& target, int marker, std::string_view payload) {
    std::size_t length = payload.size() + 2;
    const char header[4] = {'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                            static_cast<char>(length & 0xFF)};
    target.Write(header, 4);
    target.Write(payload);
}

// Copies the header segments with the new EXIF block in place of the first
// one (or right before the frame header when there is none); returns the
// marker that ends the header. Other APP1 segments, XMP above all, are kept;
// a second EXIF block is dropped, as the new block replaces it.
int CopySegments(JpegSegments& source, platform::AtomicFile& target, std::string_view block) {
    source.ExpectStartOfImage();
    WriteMarker(target, kMarkerSoi);
    bool blockWritten = false;
    for (;;) {
        int marker = source.NextMarker();
        if (IsFrameHeader(marker) || marker == kMarkerEoi) {
            if (!blockWritten) WriteSegment(target, kMarkerApp1, block);
            return marker;
        }
        if (marker == kMarkerSos) throw JpegError(kSosWithoutFrame);
        std::string_view payload = source.ReadPayload(source.ReadLength());
        if (marker == kMarkerApp1 && IsExifPayload(payload)) {
            if (!blockWritten) WriteSegment(target, kMarkerApp1, block);
            blockWritten = true;
            continue;
        }
        WriteSegment(target, marker, payload);
    }
}

// The image data, untouched, to the end of the file.
void CopyRest(platform::InputFile& source, platform::AtomicFile& target) {
    std::vector<char> buffer(1 << 20);
    while (std::size_t n = source.Read(buffer.data(), buffer.size())) target.Write(buffer.data(), n);
    // A read error looks like the end of the file; a photo cut short must not
    // replace the whole one.
    if (source.Offset() != source.Size()) throw JpegError(kPrematureEof);
}

// Writes `source` with the block in place of its EXIF segment over the photo at `path`.
bool ReplacePhoto(const std::string& path, platform::InputFile& source, ExifData& exif) {
    std::string block = exif.BuildBlock();
    if (block.size() > kMaxBlockSize) {
        // Its 16-bit segment length would wrap and wreck the photo.
        platform::DiagnosticOutput("EXIF block too large for its segment: " + path + "\n");
        return false;
    }
    platform::AtomicFile target;
    if (!target.Open(path)) {
        platform::DiagnosticOutput("Can't open " + path + ".tmp\n");
        return false;
    }
    try {
        JpegSegments segments(source);
        WriteMarker(target, CopySegments(segments, target, block));
        CopyRest(source, target);
    } catch (const JpegError&) {
        return false;  // the AtomicFile removes its temporary file
    }
    source.Close();
    if (!target.Commit()) {
        platform::DiagnosticOutput(platform::IsReadOnly(path) ? "Error removing old file (might be read-only)"
                                                              : "Error replacing file");
        return false;
    }
    return true;
}

}  // namespace

bool WritePhotoExif(const std::string& path, ExifData& exif) {
    platform::InputFile source;
    if (!source.Open(path)) {
        platform::DiagnosticOutput("Can't open " + path + "\n");
        return false;
    }
    return ReplacePhoto(path, source, exif);
}

bool WritePhotoExif(const std::string& path, std::string_view jpeg, ExifData& exif) {
    platform::InputFile source;
    source.OpenBytes(jpeg);
    return ReplacePhoto(path, source, exif);
}

}  // namespace metadata
