#include "metadata/exiv2_setup.h"

#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string>

#include "platform/diagnostics.h"

namespace metadata {

namespace {

void ToDiagnostics(int, const char* text) { platform::DiagnosticOutput(std::string("exiv2: ") + text); }

}  // namespace

void PrepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setHandler(ToDiagnostics);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        Exiv2::XmpParser::initialize();
    });
}

}  // namespace metadata
