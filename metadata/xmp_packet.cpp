#include "metadata/xmp_packet.h"

#include <exiv2/exiv2.hpp>

#include "metadata/exif_text.h"
#include "metadata/exiv2_setup.h"
#include "metadata/fresh_copy.h"
#include "platform/diagnostics.h"

namespace metadata {

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kSignature = "http://ns.adobe.com/xap/1.0/\0"sv;
const char kSubject[] = "Xmp.dc.subject";
const char kDescription[] = "Xmp.dc.description";
const char kDefaultLanguage[] = "x-default";

// Called with LockExiv2 held.
bool Decode(std::string_view payload, Exiv2::XmpData& xmp) {
    std::string packet(payload.substr(kSignature.size()));
    // The toolkit wants the packet alone: a zero byte that pads a segment would end its parse.
    packet.resize(packet.find_last_not_of('\0') + 1);
    try {
        return Exiv2::XmpParser::decode(xmp, packet) == 0;
    } catch (const std::exception& error) {
        platform::DiagnosticOutput(std::string("XMP packet not readable: ") + error.what() + "\n");
        return false;
    }
}

Exiv2::XmpData::iterator FindKey(Exiv2::XmpData& xmp, const char* key) { return xmp.findKey(Exiv2::XmpKey(key)); }

void EraseKey(Exiv2::XmpData& xmp, const char* key) {
    auto found = FindKey(xmp, key);
    if (found != xmp.end()) xmp.erase(found);
}

std::string ReadCaption(const Exiv2::Xmpdatum& datum) {
    if (datum.typeId() != Exiv2::langAlt) return CleanText(datum.toString());
    const auto& languages = static_cast<const Exiv2::LangAltValue&>(datum.value()).value_;
    if (languages.empty()) return {};
    auto chosen = languages.find(kDefaultLanguage);
    return CleanText(chosen != languages.end() ? chosen->second : languages.begin()->second);
}

void SetKeywords(Exiv2::XmpData& xmp, const std::string& text) {
    EraseKey(xmp, kSubject);
    auto keywords = SplitKeywords(text);
    if (keywords.empty()) return;
    Exiv2::XmpArrayValue bag(Exiv2::xmpBag);
    for (const std::string& keyword : keywords) bag.read(keyword);
    xmp.add(Exiv2::XmpKey(kSubject), &bag);
}

// Only the default language changes; translations another program keeps stay.
void SetCaption(Exiv2::XmpData& xmp, const std::string& caption) {
    Exiv2::LangAltValue languages;
    auto found = FindKey(xmp, kDescription);
    if (found != xmp.end()) {
        if (found->typeId() == Exiv2::langAlt)
            languages.value_ = static_cast<const Exiv2::LangAltValue&>(found->value()).value_;
        xmp.erase(found);
    }
    if (caption.empty())
        languages.value_.erase(kDefaultLanguage);
    else
        languages.value_[kDefaultLanguage] = caption;
    if (!languages.value_.empty()) xmp.add(Exiv2::XmpKey(kDescription), &languages);
}

// Neither property can be in a packet whose text never names it, whatever
// prefix its namespace has. Camera packets seldom name them, and decoding a
// packet costs more than the rest of reading the photo. A packet in UTF-16 or
// UTF-32 would not spell the names in single bytes, so one with a zero byte
// is always decoded.
bool MayHoldSharedFields(std::string_view payload) {
    std::string_view packet = payload.substr(kSignature.size());
    return packet.find('\0') != std::string_view::npos || packet.find("subject") != std::string_view::npos ||
           packet.find("description") != std::string_view::npos;
}

// Called with LockExiv2 held.
std::optional<std::string> UpdatePacket(std::string_view payload, const SharedFields& fields) {
    Exiv2::XmpData xmp;
    if (!payload.empty() && !Decode(payload, xmp)) return std::nullopt;
    std::string packet;
    try {
        if (fields.keywords) SetKeywords(xmp, *fields.keywords);
        if (fields.caption) SetCaption(xmp, *fields.caption);
        if (xmp.empty()) return std::string();
        if (Exiv2::XmpParser::encode(packet, xmp) != 0) return std::nullopt;
    } catch (const std::exception& error) {
        platform::DiagnosticOutput(std::string("XMP packet not written: ") + error.what() + "\n");
        return std::nullopt;
    }
    return std::string(kSignature) + packet;
}

}  // namespace

bool IsXmpPayload(std::string_view payload) { return payload.starts_with(kSignature); }

SharedFields ReadXmpFields(std::string_view payload) {
    SharedFields fields;
    if (!MayHoldSharedFields(payload)) return fields;
    auto lock = LockExiv2();
    Exiv2::XmpData xmp;
    if (!Decode(payload, xmp)) return fields;
    auto subject = FindKey(xmp, kSubject);
    if (subject != xmp.end()) {
        std::vector<std::string> keywords;
        for (long i = 0; i < subject->count(); ++i) keywords.push_back(CleanText(subject->toString(i)));
        fields.keywords = JoinKeywords(keywords);
    }
    auto description = FindKey(xmp, kDescription);
    if (description != xmp.end()) fields.caption = ReadCaption(*description);
    return fields;
}

std::optional<std::string> UpdateXmpPayload(std::string_view payload, const SharedFields& fields) {
    static FreshCopy fresh;  // under the library's lock
    auto lock = LockExiv2();
    if (!payload.empty()) return UpdatePacket(payload, fields);
    if (std::optional<std::string> made = fresh.For(fields)) return made;
    std::optional<std::string> made = UpdatePacket(payload, fields);
    fresh.Keep(fields, made);
    return made;
}

}  // namespace metadata
