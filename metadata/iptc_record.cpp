#include "metadata/iptc_record.h"

#include <algorithm>
#include <exiv2/exiv2.hpp>
#include <nettle/md5.h>

#include "metadata/exif_text.h"
#include "metadata/exiv2_setup.h"
#include "metadata/fresh_copy.h"
#include "platform/diagnostics.h"
#include "platform/text_encoding.h"

namespace metadata {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kSignature = "Photoshop 3.0\0"sv;
const char kKeywords[] = "Iptc.Application2.Keywords";
const char kCaption[] = "Iptc.Application2.Caption";
const char kCharacterSet[] = "Iptc.Envelope.CharacterSet";
constexpr std::string_view kUtf8 = "\x1B%G"sv;

const Exiv2::byte* Bytes(std::string_view bytes) { return reinterpret_cast<const Exiv2::byte*>(bytes.data()); }

// False when the resources are damaged; an absent record is an empty one.
bool DecodeRecord(std::string_view resources, Exiv2::IptcData& iptc) {
    if (resources.empty()) return true;
    const Exiv2::byte* record = nullptr;
    std::uint32_t header = 0, size = 0;
    int found = Exiv2::Photoshop::locateIptcIrb(Bytes(resources), static_cast<long>(resources.size()), &record,
                                                &header, &size);
    if (found == 3) return true;
    if (found != 0 || !record) return false;
    std::size_t start = static_cast<std::size_t>(record - Bytes(resources)) + header;
    if (start > resources.size() || size > resources.size() - start) return false;
    return Exiv2::IptcParser::decode(iptc, Bytes(resources) + start, size) == 0;
}

bool MarkedUtf8(const Exiv2::IptcData& iptc) {
    auto set = iptc.findKey(Exiv2::IptcKey(kCharacterSet));
    return set != iptc.end() && set->toString() == kUtf8;
}

void EraseAll(Exiv2::IptcData& iptc, const char* key) {
    Exiv2::IptcKey wanted(key);
    for (auto it = iptc.begin(); it != iptc.end();)
        it = it->key() == wanted.key() ? iptc.erase(it) : it + 1;
}

void Add(Exiv2::IptcData& iptc, const char* key, const std::string& text) {
    Exiv2::StringValue value(text);
    iptc.add(Exiv2::IptcKey(key), &value);
}

// A record marked UTF-8 must hold nothing else: texts another program wrote
// in an 8-bit code are taken as Windows-1252, as every text we read is.
void MarkUtf8(Exiv2::IptcData& iptc) {
    if (MarkedUtf8(iptc)) return;
    for (Exiv2::Iptcdatum& datum : iptc) {
        if (datum.record() != Exiv2::IptcDataSets::application2 || datum.typeId() != Exiv2::string) continue;
        std::string text = datum.toString();
        if (!platform::IsValidUtf8(text)) datum.setValue(platform::Windows1252ToUtf8(text));
    }
    EraseAll(iptc, kCharacterSet);
    Add(iptc, kCharacterSet, std::string(kUtf8));
}

// One Photoshop resource: a type ("8BIM"), a 16-bit id, a name padded to an
// even length, a 32-bit data size, the data padded to an even length.
struct ResourceSpan {
    std::uint16_t id = 0;
    std::size_t start = 0, data = 0, size = 0, end = 0;
};

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The resources in order; the walk stops at the first that does not fit.
std::vector<ResourceSpan> Resources(std::string_view bytes) {
    std::vector<ResourceSpan> spans;
    for (std::size_t at = 0; at + 7 <= bytes.size();) {
        ResourceSpan span;
        span.start = at;
        span.id = static_cast<std::uint16_t>(BigEndian(bytes, at + 4, 2));
        std::size_t name = static_cast<unsigned char>(bytes[at + 6]);
        std::size_t sizeAt = at + 6 + ((name + 2) & ~std::size_t(1));
        if (sizeAt + 4 > bytes.size()) break;
        span.size = BigEndian(bytes, sizeAt, 4);
        span.data = sizeAt + 4;
        if (span.size > bytes.size() - span.data) break;
        span.end = std::min(bytes.size(), span.data + span.size + span.size % 2);
        spans.push_back(span);
        at = span.end;
    }
    return spans;
}

constexpr std::uint16_t kIptcResource = 0x0404;
constexpr std::uint16_t kIptcDigest = 0x0425;

const ResourceSpan* FindResource(const std::vector<ResourceSpan>& spans, std::uint16_t id) {
    auto found = std::find_if(spans.begin(), spans.end(), [&](const ResourceSpan& s) { return s.id == id; });
    return found == spans.end() ? nullptr : &*found;
}

void RecordDigest(std::string_view resources, const ResourceSpan& record, std::uint8_t* digest) {
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, record.size, reinterpret_cast<const std::uint8_t*>(resources.data() + record.data));
    md5_digest(&md5, MD5_DIGEST_SIZE, digest);
}

// Readers compare the digest with the record to tell whether another program
// changed the record since it was written; a stale one would make them take
// our record for that, and a digest of a record no longer there means nothing.
void UpdateDigest(std::string& resources) {
    std::vector<ResourceSpan> spans = Resources(resources);
    const ResourceSpan *digest = FindResource(spans, kIptcDigest), *record = FindResource(spans, kIptcResource);
    if (!digest) return;
    if (!record) {
        resources.erase(digest->start, digest->end - digest->start);
        return;
    }
    if (digest->size != MD5_DIGEST_SIZE) return;  // no digest we know the form of
    RecordDigest(resources, *record, reinterpret_cast<std::uint8_t*>(resources.data() + digest->data));
}

// A program that knows XMP takes the digest of the record it leaves in line
// with the packet; a record that no longer matches it was changed by one
// that does not.
bool DigestIsStale(std::string_view resources) {
    std::vector<ResourceSpan> spans = Resources(resources);
    const ResourceSpan *digest = FindResource(spans, kIptcDigest), *record = FindResource(spans, kIptcResource);
    if (!digest || !record || digest->size != MD5_DIGEST_SIZE) return false;
    std::uint8_t current[MD5_DIGEST_SIZE];
    RecordDigest(resources, *record, current);
    return resources.substr(digest->data, MD5_DIGEST_SIZE) !=
           std::string_view(reinterpret_cast<const char*>(current), MD5_DIGEST_SIZE);
}

// Called with LockExiv2 held.
std::optional<std::string> UpdateRecord(std::string_view payload, const SharedFields& fields) {
    std::string_view resources = payload.empty() ? payload : payload.substr(kSignature.size());
    Exiv2::IptcData iptc;
    try {
        if (!DecodeRecord(resources, iptc)) {
            platform::DiagnosticOutput("IPTC record not readable, left as it is\n");
            return std::nullopt;
        }
        if (fields.keywords) {
            EraseAll(iptc, kKeywords);
            for (const std::string& keyword : SplitKeywords(*fields.keywords)) Add(iptc, kKeywords, keyword);
        }
        if (fields.caption) {
            EraseAll(iptc, kCaption);
            if (!fields.caption->empty()) Add(iptc, kCaption, *fields.caption);
        }
        if (!iptc.empty()) MarkUtf8(iptc);
        Exiv2::DataBuf updated =
            Exiv2::Photoshop::setIptcIrb(Bytes(resources), static_cast<long>(resources.size()), iptc);
        if (updated.size_ <= 0) return std::string();
        std::string out(reinterpret_cast<const char*>(updated.pData_), static_cast<std::size_t>(updated.size_));
        UpdateDigest(out);
        return out.empty() ? out : std::string(kSignature) + out;
    } catch (const std::exception& error) {
        platform::DiagnosticOutput(std::string("IPTC record not written: ") + error.what() + "\n");
        return std::nullopt;
    }
}

}  // namespace

bool IsPhotoshopPayload(std::string_view payload) { return payload.starts_with(kSignature); }

void JoinPhotoshopPayload(std::string& joined, std::string_view next) {
    joined += joined.empty() ? next : next.substr(kSignature.size());
}

std::vector<std::string> SplitPhotoshopPayload(std::string_view payload, std::size_t maxSize) {
    std::string_view resources = payload.substr(kSignature.size());
    std::size_t room = maxSize - kSignature.size();
    std::vector<std::string> parts;
    do {
        parts.push_back(std::string(kSignature) + std::string(resources.substr(0, room)));
        resources.remove_prefix(std::min(room, resources.size()));
    } while (!resources.empty());
    return parts;
}

SharedFields ReadIptcFields(std::string_view payload) {
    SharedFields fields;
    auto lock = LockExiv2();
    Exiv2::IptcData iptc;
    try {
        std::string_view resources = payload.substr(kSignature.size());
        if (!DecodeRecord(resources, iptc)) return fields;
        fields.staleDigest = DigestIsStale(resources);
        std::vector<std::string> keywords;
        for (const Exiv2::Iptcdatum& datum : iptc) {
            if (datum.key() == kKeywords) keywords.push_back(CleanText(datum.toString()));
            if (datum.key() == kCaption && !fields.caption) fields.caption = CleanText(datum.toString());
        }
        if (!keywords.empty()) fields.keywords = JoinKeywords(keywords);
    } catch (const std::exception& error) {
        platform::DiagnosticOutput(std::string("IPTC record not readable: ") + error.what() + "\n");
        return {};
    }
    return fields;
}

std::optional<std::string> UpdateIptcPayload(std::string_view payload, const SharedFields& fields) {
    static FreshCopy fresh;  // under the library's lock
    auto lock = LockExiv2();
    if (!payload.empty()) return UpdateRecord(payload, fields);
    if (std::optional<std::string> made = fresh.For(fields)) return made;
    std::optional<std::string> made = UpdateRecord(payload, fields);
    fresh.Keep(fields, made);
    return made;
}

}  // namespace metadata
