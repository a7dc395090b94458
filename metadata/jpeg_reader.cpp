#include "metadata/jpeg_file.h"

#include "metadata/iptc_record.h"
#include "metadata/jpeg_error.h"
#include "metadata/jpeg_segments.h"
#include "metadata/legacy_info.h"
#include "metadata/photo_header.h"
#include "metadata/xmp_packet.h"
#include "platform/diagnostics.h"

namespace metadata {

namespace {

// What the header segments hold besides EXIF blocks; only the first XMP
// packet and the first Photoshop segment (with those right after it that
// carry on its resources) count, as for other readers.
struct OtherSegments {
    LegacyInfo legacy;
    // Decoding the XMP packet and the IPTC record is most of the cost of
    // reading a photo that has them; a caller that only needs the block skips it.
    bool withShared = true;
    // False: only the XMP packet and the IPTC record are wanted, by a caller
    // that has the photo's EXIF block already; the walk and its checks stay.
    bool withExif = true;
    // Given: the segments are kept as they stand, and not decoded.
    SharedSegments* raw = nullptr;
    bool xmpSeen = false;
    // The copies found, handed to the data once the older forms are merged:
    // a merge sets only our own tags.
    SharedFields xmp, iptc;
    // The first run of consecutive Photoshop segments, joined.
    enum class Run { Before, In, After } photoshopRun = Run::Before;
    std::string photoshop;
};

void ReadApp1(std::string_view payload, ExifData& out, OtherSegments& other) {
    if (IsXmpPayload(payload)) {
        if (!other.xmpSeen && other.raw)
            other.raw->xmp = std::string(payload);
        else if (!other.xmpSeen && other.withShared)
            other.xmp = ReadXmpFields(payload);
        other.xmpSeen = true;
        return;
    }
    // A rejected block is no fault of the file.
    if (other.withExif) out.Parse(payload);
}

// True for a segment that joins the run of Photoshop segments.
bool ReadApp13(JpegSegments& jpeg, OtherSegments& other) {
    if (other.photoshopRun == OtherSegments::Run::After || !(other.withShared || other.raw)) return false;
    std::string_view payload = jpeg.ReadPayload();
    if (!IsPhotoshopPayload(payload)) return false;
    JoinPhotoshopPayload(other.photoshop, payload);
    return true;
}

void ReadHeaderSegment(int marker, JpegSegments& jpeg, ExifData& out, OtherSegments& other) {
    bool photoshop = false;
    switch (marker) {
    case kMarkerApp1:
        ReadApp1(jpeg.ReadPayload(), out, other);
        break;
    case kMarkerApp5:
        if (jpeg.PayloadSize() > kMaxLegacyInfoPayload) throw JpegError(kBadMarkerLength);
        if (other.withExif) ReadLegacyInfoBlock(jpeg.ReadPayload(), other.legacy);
        break;
    case kMarkerApp13:
        photoshop = ReadApp13(jpeg, other);
        break;
    case kMarkerCom:
        if (other.withExif) UseCommentAsCaption(ReadCommentSegment(jpeg.ReadPayload()), other.legacy);
        break;
    }
    if (photoshop)
        other.photoshopRun = OtherSegments::Run::In;
    else if (other.photoshopRun == OtherSegments::Run::In)
        other.photoshopRun = OtherSegments::Run::After;
}

void UsePhotoshop(OtherSegments& other) {
    if (other.photoshopRun == OtherSegments::Run::Before) return;
    if (other.raw)
        other.raw->photoshop = std::move(other.photoshop);
    else
        other.iptc = ReadIptcFields(other.photoshop);
}

// Every segment before the first scan is header, the frame header and the
// tables around it included, as the writer takes it: some cameras put their
// XMP packet after the frame header.
void ReadHeaderSegments(JpegSegments& jpeg, ExifData& out, OtherSegments& other) {
    jpeg.ExpectStartOfImage();
    for (int marker; !EndsHeader(marker = jpeg.NextSegment());) ReadHeaderSegment(marker, jpeg, out, other);
    UsePhotoshop(other);
}

bool ReadPhoto(const std::string& path, ExifData& out, platform::FileStatus* status, OtherSegments& other) {
    // A reused ExifData must not carry the last photo's state into this one.
    out.Clear();
    out.needsRewrite = false;
    out.bigEndian = false;
    out.xmp = {};
    out.iptc = {};
    platform::InputFile file;
    if (!file.Open(path)) {
        platform::DiagnosticOutput("Can't open " + path + "\n");
        return false;
    }
    if (status) *status = file.Status();
    try {
        JpegSegments jpeg(file);
        ReadHeaderSegments(jpeg, out, other);
        MergeLegacyInfo(other.legacy, out);
        out.xmp = std::move(other.xmp);
        out.iptc = std::move(other.iptc);
        return true;
    } catch (const JpegError&) {
        return false;
    }
}

}  // namespace

bool ReadPhotoExif(const std::string& path, ExifData& out, platform::FileStatus* status, bool withSharedFields) {
    OtherSegments other;
    other.withShared = withSharedFields;
    return ReadPhoto(path, out, status, other);
}

bool ReadPhotoSharedFields(const std::string& path, ExifData& out) {
    OtherSegments other;
    other.withExif = false;
    return ReadPhoto(path, out, nullptr, other);
}

bool ReadPhotoHeader(const std::string& path, ExifData& out, SharedSegments& shared) {
    shared = {};
    OtherSegments other;
    other.raw = &shared;
    return ReadPhoto(path, out, nullptr, other);
}

}  // namespace metadata
