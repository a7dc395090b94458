#pragma once
// The diagnostic output: lines meant for a developer, never for the user.
// Standard error by default; the desktop layer routes it into its logging.
#include <functional>
#include <string_view>

namespace platform {

void DiagnosticOutput(std::string_view text);

using DiagnosticSink = std::function<void(std::string_view)>;
// Replaces where diagnostic lines go; an empty sink restores standard error.
void SetDiagnosticSink(DiagnosticSink sink);

}  // namespace platform
