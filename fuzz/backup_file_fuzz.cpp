// The backup file's loader, and what the repair then does with each record:
// its block parsed, its text fields read, and the record written out again.
#include <vector>

#include "backup/backup_text.h"
#include "fuzz/fuzz_input.h"
#include "metadata/exif_data.h"
#include "metadata/jpeg_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(fuzzing::AsText(data, size));
    std::vector<backup::BackupRecord> records;
    backup::ReadBackupText(text, [&records](backup::BackupRecord&& record) {
        if (record.fileName.empty() || !record.HasData()) fuzzing::Fail("a record without a name or data");
        records.push_back(std::move(record));
    });
    volatile std::size_t sink = 0;
    std::vector<const backup::BackupRecord*> kept;
    for (const auto& record : records) {
        kept.push_back(&record);
        metadata::ExifData exif;
        try {
            exif.Parse(record.exifBlock);
        } catch (const metadata::JpegError&) {
        }
        if (auto caption = exif.GetCaption()) sink = sink + caption->size();
        if (auto name = exif.GetOriginalFileName()) sink = sink + name->size();
    }
    // What was read is what a save writes: it must load again record for record.
    std::string saved = backup::FormatBackupText(kept);
    std::size_t reloaded = 0;
    backup::ReadBackupText(saved, [&](backup::BackupRecord&& record) {
        if (reloaded >= records.size()) fuzzing::Fail("a saved backup file loads more records");
        const auto& before = records[reloaded++];
        if (record.fileName != before.fileName || record.exifBlock != before.exifBlock ||
            record.modTime != before.modTime)
            fuzzing::Fail("a saved backup record loads differently");
    });
    if (reloaded != records.size()) fuzzing::Fail("a saved backup file loses records");
    return 0;
}
