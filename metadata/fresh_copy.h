#pragma once
// A copy made for a photo that has none depends on the fields alone, and a
// batch gives every photo the same fields: the last one made serves the next
// photo without one, where the library would build the same bytes again.
#include <optional>
#include <string>

#include "metadata/shared_fields.h"

namespace metadata {

class FreshCopy {
public:
    // The copy last made, when it was made for these fields.
    std::optional<std::string> For(const SharedFields& fields) const {
        if (m_made && m_fields == fields) return m_made;
        return std::nullopt;
    }
    void Keep(const SharedFields& fields, const std::optional<std::string>& made) {
        m_fields = fields;
        m_made = made;
    }

private:
    SharedFields m_fields;
    std::optional<std::string> m_made;
};

}  // namespace metadata
