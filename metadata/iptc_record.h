#pragma once
// The keywords (2:25, one dataset each) and caption (2:120) in the IPTC
// record of an APP13 segment's Photoshop resources. Decoding and encoding are
// libexiv2's; the record's other datasets and the other resources are kept.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "metadata/shared_fields.h"

namespace metadata {

bool IsPhotoshopPayload(std::string_view payload);

// Photoshop resources too large for one APP13 segment go on in the segments
// right after it, each with the signature again: joined, they are one payload.
void JoinPhotoshopPayload(std::string& joined, std::string_view next);
// The payload split into segment payloads of at most maxSize bytes, each with
// the signature; a single one when it fits.
std::vector<std::string> SplitPhotoshopPayload(std::string_view payload, std::size_t maxSize);

// Nothing when the payload holds no readable IPTC record.
SharedFields ReadIptcFields(std::string_view payload);

// `payload` (empty for a photo without one) with the fields set as `fields`
// says, the record marked as UTF-8, and the IPTC digest resource (0x0425),
// when there is one, made to match the new record. Nothing when the resources or the record
// cannot be parsed: they are then left as they stand. An empty result: no
// resource is left.
std::optional<std::string> UpdateIptcPayload(std::string_view payload, const SharedFields& fields);

}  // namespace metadata
