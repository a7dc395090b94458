// vantelo-cli info: what the window shows of a photo, its own fields and the
// camera data of the EXIF information list, for a person or, as JSON, for a script.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/json_text.h"
#include "editor/photo_fields.h"
#include "imaging/photo_info.h"
#include "metadata/exif_describe.h"
#include "metadata/jpeg_file.h"
#include "platform/file_status.h"

namespace cli {

namespace {

// One photo's readout. ReadReport fills it, and ToJson or ToText renders it; an absent optional
// becomes JSON null or an empty text row.
struct PhotoReport {
    std::string path;
    editor::PhotoFields fields;
    std::optional<std::string> firstName;
    std::optional<std::string> dateTaken;  // local time; absent also for a date no calendar holds
    std::vector<metadata::ExifRow> camera;
};

// The photo's own block is read, not its backup: this is what the file holds now.
bool ReadReport(const std::string& path, PhotoReport& report, Console& console) {
    metadata::ExifData block;
    platform::FileStatus status;
    // A folder is checked before any read so that it gets its own message.
    if (platform::GetFileStatus(path, status) && status.isDirectory) {
        console.Fail(path, "is a folder, not a photo");
        return false;
    }
    if (!metadata::ReadPhotoExif(path, block)) {
        // This separates a path that exists but is no readable JPEG from one that is not there at
        // all.
        console.Fail(path, platform::PathExists(path) ? "cannot be read as a JPEG photo" : "no such file");
        return false;
    }
    report.path = path;
    report.fields = editor::FieldsOf(block);
    report.firstName = block.GetOriginalFileName();
    // A taken time of -1 gets no text, so dateTaken stays absent, as for a photo with no date.
    if (std::optional<std::time_t> taken = block.GetDateTaken(); taken && *taken != -1)
        report.dateTaken = LocalDateText(*taken);
    // An empty block leaves the camera list empty, so ToText drops its "Camera data" heading and
    // ToJson writes an empty array.
    if (!block.IsEmpty()) report.camera = metadata::ExifInfoRows(block);
    return true;
}

std::string JsonOrNull(const std::optional<std::string>& text) { return text ? JsonString(*text) : "null"; }

std::string ToJson(const PhotoReport& report) {
    // Each object starts with two spaces so it sits indented inside the array that RunInfo opens
    // on its own line.
    std::string json = "  {\"path\": " + JsonString(report.path);
    json += ", \"keywords\": " + JsonString(report.fields.keywords);
    json += ", \"caption\": " + JsonString(report.fields.caption);
    json += ", \"grade\": " + JsonString(report.fields.grade);
    json += std::string(", \"needsWork\": ") + (report.fields.needsWork ? "true" : "false");
    json += ", \"firstFileName\": " + JsonOrNull(report.firstName);
    json += ", \"dateTaken\": " + JsonOrNull(report.dateTaken);
    json += ", \"camera\": [";
    for (std::size_t i = 0; i < report.camera.size(); ++i) {
        // A comma goes before every camera row but the first.
        json += i ? ", " : "";
        json += "{\"description\": " + JsonString(report.camera[i].description) +
                ", \"value\": " + JsonString(report.camera[i].value) + "}";
    }
    return json + "]}";
}

// "  Label:   value", the value's further lines under its first.
std::string TextRow(const std::string& indent, const std::string& label, std::size_t width, const std::string& value) {
    std::string row = indent + label + ":";
    // An empty value gets no padding, so the line ends at the colon with no trailing spaces.
    if (value.empty()) return row;
    // Label, colon and padding always span width + 3 characters after the indent, which lines the
    // values up. For example, width 15 and "Grade" (5) give 15 - 5 + 2 = 12 spaces. The callers
    // keep width at or above the label's length.
    row += std::string(width - label.size() + 2, ' ');
    // Further lines of a value start under its first character.
    std::string continuation = "\n" + std::string(row.size(), ' ');
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A CR LF pair makes one break: the CR is skipped and the LF starts the new line. A lone
        // CR or LF also breaks.
        if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') continue;
        row += value[i] == '\n' || value[i] == '\r' ? continuation : std::string(1, value[i]);
    }
    return row;
}

std::string ToText(const PhotoReport& report) {
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"Keywords", report.fields.keywords},
        {"Caption", report.fields.caption},
        {"Grade", report.fields.grade},
        {"Needs work", report.fields.needsWork ? "yes" : "no"},
        {"First file name", report.firstName.value_or("")},
        {"Date taken", report.dateTaken.value_or("")},
    };
    // The width is at least that of "First file name" (15). A camera description needs 2 more,
    // because camera rows are indented 2 further and padded to width - 2. Both kinds of row then
    // put values at column width + 5. For example, a 20-character description makes the width 22.
    std::size_t width = std::string("First file name").size();
    for (const metadata::ExifRow& row : report.camera) width = std::max(width, row.description.size() + 2);
    std::string text = report.path;
    for (const auto& [label, value] : fields) text += "\n" + TextRow("  ", label, width, value);
    if (report.camera.empty()) return text;
    text += "\n  Camera data:";
    for (const metadata::ExifRow& row : report.camera)
        text += "\n" + TextRow("    ", row.description, width - 2, row.value);
    return text;
}

}  // namespace

int RunInfo(const InfoOptions& options, Console& console) {
    bool first = true;
    // The output is one array even when no photo can be read. Then only "[" and "]" are printed,
    // on two lines.
    if (options.json) console.Print("[");
    for (const std::string& path : options.photos) {
        PhotoReport report;
        // ReadReport has already reported this photo and marked the run failed; the remaining
        // photos are still printed.
        if (!ReadReport(path, report, console)) continue;
        if (options.json)
            console.Write((first ? "" : ",\n") + ToJson(report));
        else
            console.Print((first ? "" : "\n") + ToText(report));
        first = false;
    }
    // After at least one object, the last one still needs its line end before the array closes.
    if (options.json) console.Write(first ? "]\n" : "\n]\n");
    return console.ExitCode();
}

}  // namespace cli
