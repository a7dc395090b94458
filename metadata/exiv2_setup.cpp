#include "metadata/exiv2_setup.h"

#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string>

#include "platform/diagnostics.h"

namespace metadata {

namespace {

void ToDiagnostics(int, const char* text) { platform::DiagnosticOutput(std::string("exiv2: ") + text); }

std::mutex g_exiv2;
std::mutex g_namespaces;

// Namespaces a packet brings are registered with the toolkit under this lock
// as well, as the library asks of a program with threads.
void LockNamespaces(void*, bool lock) {
    if (lock)
        g_namespaces.lock();
    else
        g_namespaces.unlock();
}

// The library made ready once, before its first use.
void PrepareExiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setHandler(ToDiagnostics);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        Exiv2::XmpParser::initialize(LockNamespaces);
    });
}

}  // namespace

std::unique_lock<std::mutex> LockExiv2() {
    PrepareExiv2();
    return std::unique_lock(g_exiv2);
}

}  // namespace metadata
