#pragma once
// The settings record the windows read and write: the application object's
// while there is one, or, where a window lives without it (tests,
// benchmarks), a record of its own that starts with the defaults.
#include "app/app_settings.h"

AppSettings& CurrentSettings();

// The application object hands in its record for as long as it runs, and
// nullptr when it ends.
void SetCurrentSettings(AppSettings* settings);
