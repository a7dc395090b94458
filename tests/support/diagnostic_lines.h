#pragma once
// Collects what is written to the diagnostic output while it lives.
#include <string>
#include <string_view>

#include "platform/diagnostics.h"

namespace testing_support {

class DiagnosticLines {
public:
    DiagnosticLines() {
        platform::SetDiagnosticSink([this](std::string_view text) { m_text += text; });
    }
    ~DiagnosticLines() { platform::SetDiagnosticSink({}); }
    DiagnosticLines(const DiagnosticLines&) = delete;
    DiagnosticLines& operator=(const DiagnosticLines&) = delete;
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

}  // namespace testing_support
