#pragma once
// The keywords (dc:subject) and caption (dc:description) in an XMP packet,
// the payload of an APP1 segment. Decoding and encoding are libexiv2's; every
// other property and namespace of the packet is kept.
#include <optional>
#include <string>
#include <string_view>

#include "metadata/shared_fields.h"

namespace metadata {

bool IsXmpPayload(std::string_view payload);

// Nothing for a packet that cannot be parsed.
SharedFields ReadXmpFields(std::string_view payload);

// `payload` (empty for a photo without a packet) with the fields set as
// `fields` says. Nothing when the packet cannot be parsed or encoded: it is
// then left as it stands. An empty result: no packet is left.
std::optional<std::string> UpdateXmpPayload(std::string_view payload, const SharedFields& fields);

}  // namespace metadata
