#pragma once
// Where the program finds itself and keeps its per-user files.
#include <string>

namespace platform {

// Full path of the running executable; empty when it cannot be found.
std::string ExecutablePath();

// The per-user configuration folder of the program (XDG), without creating it.
std::string UserConfigFolder();

bool IsWritableFolder(const std::string& folder);

}  // namespace platform

namespace platform {
// The user's full name as the account database gives it (else the login name).
std::string UserFullName();
}  // namespace platform
