#include "platform/diagnostics.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace platform {

namespace {
DiagnosticSink& Sink() {
    static DiagnosticSink sink;
    return sink;
}

// Photos are decoded ahead on a worker thread, which writes here too.
std::recursive_mutex& SinkMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}
}  // namespace

void DiagnosticOutput(std::string_view text) {
    std::lock_guard lock(SinkMutex());
    if (Sink()) {
        Sink()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void SetDiagnosticSink(DiagnosticSink sink) {
    std::lock_guard lock(SinkMutex());
    Sink() = std::move(sink);
}

}  // namespace platform
