#pragma once
// The settings the window keeps in its options file, read the way the
// program reads them at start-up: the auto-name format, the 64-character
// limit, the list's order, the restore setting.
#include <string>

#include "app/app_settings.h"

namespace cli {

// `optionsPath` empty: the program's own options file, found as the window
// finds it. A missing or short file leaves the defaults in place.
AppSettings LoadCliSettings(const std::string& optionsPath);

}  // namespace cli
