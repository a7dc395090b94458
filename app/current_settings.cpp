/*
 * While no record has been handed in, every caller shares one function-local record that starts
 * with the defaults.
 */
#include "app/current_settings.h"

namespace {

AppSettings* g_current = nullptr;

}  // namespace

AppSettings& CurrentSettings() {
    static AppSettings standalone;
    return g_current ? *g_current : standalone;
}

void SetCurrentSettings(AppSettings* settings) { g_current = settings; }
