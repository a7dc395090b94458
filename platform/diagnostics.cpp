#include "platform/diagnostics.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {
DiagnosticSink& Sink() {
    static DiagnosticSink sink;
    return sink;
}
}  // namespace

void DiagnosticOutput(std::string_view text) {
    if (Sink()) {
        Sink()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void SetDiagnosticSink(DiagnosticSink sink) { Sink() = std::move(sink); }

}  // namespace platform
