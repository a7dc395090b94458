/*
 * Finds the running executable through /proc/self/exe. It also works out the per-user
 * configuration folder from the environment or the account database, and reads the user's name
 * from that database.
 */
#include "platform/app_paths.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    // readlink adds no terminator, so the length it returns bounds the string.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

std::string UserConfigFolder() {
    // The XDG base directory rules: $XDG_CONFIG_HOME when absolute, else ~/.config.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/vantelo";
    const char* home = std::getenv("HOME");
    std::string base;
    // A relative HOME is ignored in favour of the account database entry.
    if (home && home[0] == '/') {
        base = home;
    } else if (const struct passwd* pw = getpwuid(getuid())) {
        base = pw->pw_dir;
    }
    if (base.empty()) return {};
    return base + "/.config/vantelo";
}

bool IsWritableFolder(const std::string& folder) {
    // Write and search permission are both needed to create files inside.
    return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace platform

namespace platform {

std::string UserFullName() {
    const struct passwd* pw = getpwuid(getuid());
    if (!pw) return {};
    std::string gecos = pw->pw_gecos ? pw->pw_gecos : "";
    // An empty first field falls back to the login name.
    std::string name = gecos.substr(0, gecos.find(','));  // the other fields are phone numbers
    return name.empty() ? std::string(pw->pw_name) : name;
}

}  // namespace platform
