#include "metadata/jpeg_file.h"

#include <vector>

#include "metadata/iptc_record.h"
#include "metadata/jpeg_error.h"
#include "metadata/jpeg_segments.h"
#include "metadata/photo_header.h"
#include "metadata/required_tags.h"
#include "metadata/xmp_packet.h"
#include "platform/atomic_file.h"
#include "platform/diagnostics.h"
#include "platform/file_status.h"

namespace metadata {

namespace {

struct Segment {
    int marker;
    std::string payload;
};

// A photo's header, every segment before its first scan, in memory, rebuilt
// before a byte is written. The frame header and the tables stay in it as
// they stand.
struct Header {
    std::vector<Segment> segments;
    int end = kMarkerEoi;  // SOS, or EOI for a file without an image
};

void WriteMarker(platform::AtomicFile& target, int marker) {
    const char bytes[2] = {'\xFF', static_cast<char>(marker)};
    target.Write(bytes, 2);
}

void WriteSegment(platform::AtomicFile& target, const Segment& segment) {
    std::size_t length = segment.payload.size() + 2;
    const char header[4] = {'\xFF', static_cast<char>(segment.marker), static_cast<char>(length >> 8),
                            static_cast<char>(length & 0xFF)};
    target.Write(header, 4);
    target.Write(segment.payload);
}

// The header, walked as the reader walks it.
Header ReadHeader(JpegSegments& source) {
    Header header;
    source.ExpectStartOfImage();
    bool frame = false;
    int marker;
    while (!EndsHeader(marker = source.NextSegment())) {
        // The walk would take the bytes after it for a segment length, where
        // the JPEG library drops the pair as stray data and goes on: the two
        // would disagree on where the image data begins, and the copy would
        // move or cut it. Such a header is damaged; the photo is left as it is.
        if (marker == kStuffedZero) throw JpegError(kStuffedZeroInHeader);
        frame = frame || IsFrameHeader(marker);
        header.segments.push_back({marker, std::string(source.ReadPayload())});
    }
    header.end = marker;
    if (header.end == kMarkerSos && !frame) throw JpegError(kSosWithoutFrame);
    return header;
}

bool IsExif(const Segment& s) { return s.marker == kMarkerApp1 && IsExifPayload(s.payload); }
bool IsXmp(const Segment& s) { return s.marker == kMarkerApp1 && IsXmpPayload(s.payload); }
bool IsPhotoshop(const Segment& s) { return s.marker == kMarkerApp13 && IsPhotoshopPayload(s.payload); }
bool IsFrame(const Segment& s) { return IsFrameHeader(s.marker); }

template <typename Test>
std::size_t FindFirst(const Header& header, Test test) {
    for (std::size_t i = 0; i < header.segments.size(); ++i)
        if (test(header.segments[i])) return i;
    return header.segments.size();
}

// The block takes the place of the first EXIF segment (or goes right before
// the frame header); a second EXIF block is dropped, as the new one replaces
// it. Returns where the block now stands.
std::size_t PlaceBlock(Header& header, std::string block) {
    std::size_t at = FindFirst(header, IsExif);
    if (at == header.segments.size()) {
        at = FindFirst(header, IsFrame);
        header.segments.insert(header.segments.begin() + static_cast<long>(at), {kMarkerApp1, std::move(block)});
        return at;
    }
    header.segments[at].payload = std::move(block);
    for (std::size_t i = header.segments.size(); i-- > at + 1;)
        if (IsExif(header.segments[i])) header.segments.erase(header.segments.begin() + static_cast<long>(i));
    return at;
}

bool HoldsText(const SharedFields& fields) {
    return (fields.keywords && !SplitKeywords(*fields.keywords).empty()) || (fields.caption && !fields.caption->empty());
}

// A copy of the fields: the XMP packet in one segment, the Photoshop
// resources in a run of consecutive segments when too large for one.
struct CopyKind {
    int marker;
    bool (*test)(const Segment&);
    std::optional<std::string> (*update)(std::string_view, const SharedFields&);
    bool runs;
};
constexpr CopyKind kXmpCopy{kMarkerApp1, IsXmp, UpdateXmpPayload, false};
constexpr CopyKind kIptcCopy{kMarkerApp13, IsPhotoshop, UpdateIptcPayload, true};

// The segments [at, end) that hold the copy the reader takes: the first.
struct CopyPlace {
    std::size_t at, end;
};

CopyPlace FindCopy(const Header& header, const CopyKind& kind) {
    const auto& segments = header.segments;
    std::size_t at = FindFirst(header, kind.test), end = std::min(at + 1, segments.size());
    while (kind.runs && end < segments.size() && kind.test(segments[end])) ++end;
    return {at, end};
}

std::optional<std::string> CopyPayload(const Header& header, const CopyKind& kind) {
    CopyPlace place = FindCopy(header, kind);
    if (place.at == header.segments.size()) return std::nullopt;
    if (!kind.runs) return header.segments[place.at].payload;
    std::string joined;
    for (std::size_t i = place.at; i < place.end; ++i) JoinPhotoshopPayload(joined, header.segments[i].payload);
    return joined;
}

// Brings the copy the reader takes up to date with `fields`, or inserts a
// new one at `insertAt` when there is none and there is something to say; all
// the segments of the old copy give way to those of the new one. A copy that
// cannot be parsed stays as another program wrote it.
void UpdateCopy(Header& header, const CopyKind& kind, std::size_t insertAt, const SharedFields& fields) {
    auto& segments = header.segments;
    CopyPlace place = FindCopy(header, kind);
    std::optional<std::string> updated;
    if (place.at == segments.size()) {
        if (!HoldsText(fields)) return;
        updated = kind.update(std::string_view(), fields);
        place = {insertAt, insertAt};
    } else {
        updated = kind.update(*CopyPayload(header, kind), fields);
    }
    if (!updated) return;
    std::vector<std::string> parts;
    if (kind.runs && !updated->empty())
        parts = SplitPhotoshopPayload(*updated, kMaxBlockSize);
    else if (!updated->empty())
        parts.push_back(std::move(*updated));
    auto first = segments.begin() + static_cast<long>(place.at);
    first = segments.erase(first, segments.begin() + static_cast<long>(place.end));
    for (std::string& part : parts) first = segments.insert(first, {kind.marker, std::move(part)}) + 1;
}

// The new EXIF block, and the keywords and caption it holds copied into the
// XMP packet and the IPTC record; new ones go right after the block, before
// the frame header.
void RebuildHeader(Header& header, std::string block, const SharedFields& fields) {
    std::size_t exif = PlaceBlock(header, std::move(block));
    if (!fields.keywords && !fields.caption) return;
    UpdateCopy(header, kXmpCopy, exif + 1, fields);
    std::size_t after = FindFirst(header, IsExif), xmp = FindFirst(header, IsXmp);
    if (xmp > after && xmp < FindFirst(header, IsFrame)) after = xmp;
    UpdateCopy(header, kIptcCopy, after + 1, fields);
}

// A copy the data does not know is taken from the photo as it stands.
void FillUnknown(SharedFields& known, const Header& header, const CopyKind& kind,
                 SharedFields (*read)(std::string_view)) {
    if (known.keywords && known.caption) return;
    std::optional<std::string> payload = CopyPayload(header, kind);
    if (!payload) return;
    SharedFields found = read(*payload);
    if (!known.keywords) known.keywords = std::move(found.keywords);
    if (!known.caption) {
        known.caption = std::move(found.caption);
        known.staleDigest = found.staleDigest;
    }
}

// What every copy holds after the save: the keywords of all of them and the
// caption they agree on or the one reconciling takes, so that none is
// dropped unseen; our own tags take them too.
SharedFields AgreedFields(const Header& header, ExifData& exif) {
    FillUnknown(exif.xmp, header, kXmpCopy, ReadXmpFields);
    FillUnknown(exif.iptc, header, kIptcCopy, ReadIptcFields);
    std::optional<std::string> keywords = exif.GetKeywords(), caption = exif.GetCaption();
    if (keywords && keywords != exif.OwnKeywords()) exif.SetKeywords(*keywords);
    if (caption && caption != exif.OwnCaption()) exif.SetCaption(*caption);
    return {keywords, caption};
}

bool FitsSegments(const Header& header) {
    for (const Segment& segment : header.segments)
        if (segment.payload.size() > kMaxBlockSize) return false;
    return true;
}

// The fields just written, found by the reader in the written file: any
// disagreement between writer and reader about the file's structure shows
// here, before the photo is replaced. The XMP packet and IPTC record the
// reader would decode must be the very bytes built, so the read-back has no
// need to decode them again.
bool ReadsBack(const std::string& path, const Header& header, const ExifData& exif) {
    ExifData back;
    SharedSegments shared;
    if (!ReadPhotoHeader(path, back, shared)) return false;
    auto found = [](const auto& written, const auto& read) { return !written || written == read; };
    return found(exif.OwnKeywords(), back.OwnKeywords()) && found(exif.OwnCaption(), back.OwnCaption()) &&
           found(exif.GetGrade(), back.GetGrade()) && found(exif.GetNeedsWork(), back.GetNeedsWork()) &&
           found(exif.GetOriginalFileName(), back.GetOriginalFileName()) &&
           found(exif.GetDateTaken(), back.GetDateTaken()) && shared.xmp == CopyPayload(header, kXmpCopy) &&
           shared.photoshop == CopyPayload(header, kIptcCopy);
}

// The image data, untouched, to the end of the file.
void CopyRest(platform::InputFile& source, platform::AtomicFile& target) {
    target.CopyRest(source);  // a failed write fails the flush that follows
    // A read error looks like the end of the file; a photo cut short must not
    // replace the whole one.
    if (source.Offset() != source.Size()) throw JpegError(kPrematureEof);
}

void WriteHeader(platform::AtomicFile& target, const Header& header) {
    WriteMarker(target, kMarkerSoi);
    for (const Segment& segment : header.segments) WriteSegment(target, segment);
    WriteMarker(target, header.end);
}

// The width and height the frame header gives; 0 without one.
std::pair<std::uint32_t, std::uint32_t> FrameSize(const Header& header) {
    std::size_t at = FindFirst(header, IsFrame);
    if (at == header.segments.size() || header.segments[at].payload.size() < 5) return {0, 0};
    const std::string& frame = header.segments[at].payload;
    auto byte = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(frame[i])); };
    return {byte(3) << 8 | byte(4), byte(1) << 8 | byte(2)};
}

// Writes `source` with the new block, XMP packet and IPTC record over the photo at `path`.
bool ReplacePhoto(const std::string& path, platform::InputFile& source, ExifData& exif,
                  const platform::ReplaceOptions& replace) {
    Header header;
    try {
        JpegSegments segments(source);
        header = ReadHeader(segments);
    } catch (const JpegError&) {
        return false;
    }
    SharedFields fields = AgreedFields(header, exif);
    auto [width, height] = FrameSize(header);
    AddRequiredTags(exif, FindFirst(header, IsExif) == header.segments.size(), width, height);
    std::string block = exif.BuildBlock();
    if (block.size() > kMaxBlockSize) {
        // Its 16-bit segment length would wrap and wreck the photo.
        platform::DiagnosticOutput("EXIF block too large for its segment: " + path + "\n");
        return false;
    }
    RebuildHeader(header, std::move(block), fields);
    if (!FitsSegments(header)) {
        platform::DiagnosticOutput("XMP or IPTC copy too large for its segment: " + path + "\n");
        return false;
    }
    platform::AtomicFile target;
    if (!target.Open(path)) {
        platform::DiagnosticOutput("Can't open " + path + ".tmp\n");
        return false;
    }
    try {
        WriteHeader(target, header);
        CopyRest(source, target);
    } catch (const JpegError&) {
        return false;  // the AtomicFile removes its temporary file
    }
    source.Close();
    if (!target.Flush() || !ReadsBack(target.TempPath(), header, exif)) {
        platform::DiagnosticOutput("The rewritten photo does not read back: " + path + "\n");
        return false;
    }
    if (!target.Commit(replace)) {
        platform::DiagnosticOutput(platform::IsReadOnly(path) ? "Error removing old file (might be read-only)"
                                                              : "Error replacing file");
        return false;
    }
    return true;
}

}  // namespace

bool WritePhotoExif(const std::string& path, ExifData& exif, const platform::ReplaceOptions& replace) {
    platform::InputFile source;
    if (!source.Open(path)) {
        platform::DiagnosticOutput("Can't open " + path + "\n");
        return false;
    }
    return ReplacePhoto(path, source, exif, replace);
}

bool WritePhotoExif(const std::string& path, std::string_view jpeg, ExifData& exif,
                    const platform::ReplaceOptions& replace) {
    platform::InputFile source;
    source.OpenBytes(jpeg);
    return ReplacePhoto(path, source, exif, replace);
}

}  // namespace metadata
