// Runs one write of the program on a prepared folder and, when
// VANTELO_STOP_AFTER=N is set, kills itself with SIGKILL once N of the system
// calls the write depends on have been made, as a power cut or a crash would
// stop it. Without it, prints how many such calls the write made.
//   crash_driver <save|turn|repair|backup|journal|batch|writers|merge|copy|move|across> <folder/>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/system_calls.h"
#include "tests/safety/safety_operations.h"

namespace {

// A batch writes on more than one thread.
std::atomic<long> g_calls = 0;
long g_stopAfter = -1;

int CountOrStop(platform::SystemCall, const char*) {
    if (g_calls.fetch_add(1) == g_stopAfter) std::raise(SIGKILL);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    safety::Operation operation;
    if (argc != 3 || !safety::OperationByName(argv[1], operation)) {
        std::fprintf(stderr, "usage: crash_driver <save|turn|repair|backup|journal|batch|writers|merge|copy|move|across> <folder/>\n");
        return 2;
    }
    if (const char* stop = std::getenv("VANTELO_STOP_AFTER")) g_stopAfter = std::strtol(stop, nullptr, 10);
    platform::SetSystemCallHook(CountOrStop);
    std::string report;
    bool ok = safety::Run(operation, argv[2], report);
    std::printf("%ld\n", g_calls.load());
    if (!ok) std::fprintf(stderr, "%s\n", report.c_str());
    return ok ? 0 : 1;
}
