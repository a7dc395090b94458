#pragma once
// The commands that take the current photo somewhere else: another program,
// the camera data window, and the notice of rights typed into a field.
#include <ctime>
#include <string>

class QWidget;
namespace backup { class BackupStore; }

// Opens the photo in the editor named in the options, or the desktop's
// default application for it; a failure is reported to the user.
void EditExternally(QWidget* owner, const std::string& path);

// True when the folder's backup holds camera data of the photo worth a window.
bool HasExifInfo(backup::BackupStore& backups, const std::string& path);
void ShowExifInfo(QWidget* owner, backup::BackupStore& backups, const std::string& path);

// "Copyright © <year taken>, <owner>." and the rights line, on its own line in a caption.
std::string RightsNotice(std::time_t taken, const std::string& owner, bool forCaption);
// Types the notice into the window's Keywords or Caption field, whichever
// `focusId` names; any other field takes none.
void InsertRightsNotice(QWidget* window, int focusId, std::time_t taken);
