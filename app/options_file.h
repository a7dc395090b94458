#pragma once
// The options file "VanteloOptions.dat": the settings record as a flat run of
// length-prefixed texts and little-endian 32-bit integers, in a fixed order,
// with no header. Nothing about it is ever reported to the user.
#include <string>
#include <string_view>

#include "app/app_settings.h"

inline constexpr const char* kOptionsFileName = "VanteloOptions.dat";

// The file's bytes for a record.
std::string EncodeSettings(const AppSettings& settings);

// Reads items in order over the record; stops at the first item the data
// cannot complete, leaving it and every later field as it was.
void DecodeSettings(std::string_view data, AppSettings& settings);

// Beside the executable when that folder can be written, else in the per-user
// configuration folder. False when neither can be found.
bool GetOptionsFilePath(std::string& path);

// True when the file was opened (even if it ended early).
bool LoadSettingsFile(const std::string& path, AppSettings& settings);
// True when the whole record reached the disk; a failure leaves the old file.
bool SaveSettingsFile(const std::string& path, const AppSettings& settings);
