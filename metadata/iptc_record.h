#pragma once
// The keywords (2:25, one dataset each) and caption (2:120) in the IPTC
// record of an APP13 segment's Photoshop resources. Decoding and encoding are
// libexiv2's; the record's other datasets and the other resources are kept.
#include <optional>
#include <string>
#include <string_view>

#include "metadata/shared_fields.h"

namespace metadata {

bool IsPhotoshopPayload(std::string_view payload);

// Nothing when the payload holds no readable IPTC record.
SharedFields ReadIptcFields(std::string_view payload);

// `payload` (empty for a photo without one) with the fields set as `fields`
// says, the record marked as UTF-8. Nothing when the resources or the record
// cannot be parsed: they are then left as they stand. An empty result: no
// resource is left.
std::optional<std::string> UpdateIptcPayload(std::string_view payload, const SharedFields& fields);

}  // namespace metadata
