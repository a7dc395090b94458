#include "metadata/jpeg_file.h"

#include "metadata/jpeg_error.h"
#include "metadata/jpeg_segments.h"
#include "metadata/legacy_info.h"
#include "platform/diagnostics.h"

namespace metadata {

namespace {

// Reads the header segments up to the image data; only the segments that can
// hold the photo's fields are read, the others are seeked over.
void ReadHeaderSegments(JpegSegments& jpeg, ExifData& out, LegacyInfo& legacy) {
    jpeg.ExpectStartOfImage();
    for (;;) {
        int marker = jpeg.NextMarker();
        switch (marker) {
        case kMarkerSoi:
            break;
        case kMarkerEoi:
        case kMarkerSos:
            return;
        case kMarkerApp1:
            // A rejected block (XMP, for one) is no fault of the file.
            out.Parse(jpeg.ReadPayload(jpeg.ReadLength()));
            break;
        case kMarkerApp5: {
            std::size_t size = jpeg.ReadLength();
            if (size > kMaxLegacyInfoPayload) throw JpegError(kBadMarkerLength);
            ReadLegacyInfoBlock(jpeg.ReadPayload(size), legacy);
            break;
        }
        case kMarkerCom:
            UseCommentAsCaption(ReadCommentSegment(jpeg.ReadPayload(jpeg.ReadLength())), legacy);
            break;
        default:
            jpeg.Skip(jpeg.ReadLength());
        }
    }
}

}  // namespace

bool ReadPhotoExif(const std::string& path, ExifData& out, platform::FileStatus* status) {
    // A reused ExifData must not carry the last photo's state into this one.
    out.Clear();
    out.needsRewrite = false;
    out.bigEndian = false;
    platform::InputFile file;
    if (!file.Open(path)) {
        platform::DiagnosticOutput("Can't open " + path + "\n");
        return false;
    }
    if (status) *status = file.Status();
    try {
        JpegSegments jpeg(file);
        LegacyInfo legacy;
        ReadHeaderSegments(jpeg, out, legacy);
        MergeLegacyInfo(legacy, out);
        return true;
    } catch (const JpegError&) {
        return false;
    }
}

}  // namespace metadata
