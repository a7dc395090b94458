/*
 * Loads settings from the given options file or else the program's own; if neither is found, the
 * defaults stay.
 */
#include "cli/cli_settings.h"

#include "app/options_file.h"

namespace cli {

AppSettings LoadCliSettings(const std::string& optionsPath) {
    AppSettings settings;
    std::string path = optionsPath;
    if (path.empty() && !GetOptionsFilePath(path)) return settings;
    LoadSettingsFile(path, settings);
    return settings;
}

}  // namespace cli
