#pragma once
// Resource numbers of every window, control, command, menu, icon, string and
// timer. A control's object name is made from its number (control_names.h), so
// code and tests find controls by these names and spell a number nowhere else.
//
// Where a button carries the command it sends, the command's name serves for
// both. Where two windows give one number to different things, each has a name.

namespace res {

// Standard dialog buttons and results, and the shared Help command
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;  // a dialog that asks returns IDYES or IDNO
inline constexpr int IDNO = 7;
inline constexpr int ID_HELP = 57670;  // "Help" buttons; with no handler, the application's help

// Application
inline constexpr int IDI_APP = 128;             // both windows, the Welcome and About boxes
inline constexpr int IDS_ABOUT_VANTELO = 101;   // "&About Vantelo..."
inline constexpr int ID_SYSTEM_ABOUT = 16;      // system-menu item showing IDS_ABOUT_VANTELO

// Main window
inline constexpr int IDD_PHOTO_EDIT = 102;  // "Nabrel Photo Vantelo", 228 x 212 dialog units
inline constexpr int IDR_MAIN_MENU = 135;
inline constexpr int IDR_MAIN_ACCEL = 137;
inline constexpr int IDC_FOLDER = 1014;         // "Folder:"
inline constexpr int IDC_PHOTO_LIST = 1005;     // "Photo Files:"
inline constexpr int IDC_KEYWORDS = 1052;
inline constexpr int IDC_CAPTION = 1054;
inline constexpr int IDC_GRADE = 11043;
inline constexpr int IDC_SEQUENCE = 11042;
inline constexpr int IDC_FILE_NAME = 1056;
inline constexpr int IDC_KEYWORDS_ON = 1039;    // "Keywords:"
inline constexpr int IDC_CAPTION_ON = 1040;     // "Caption:"
inline constexpr int IDC_GRADE_ON = 11061;      // "Grade:"
inline constexpr int IDC_SEQUENCE_ON = 1058;    // "Sequence number:"
inline constexpr int IDC_FILE_NAME_ON = 11060;  // "File Name:"
inline constexpr int IDI_BROWSE = 154;
inline constexpr int IDI_PREVIOUS = 155;
inline constexpr int IDI_NEXT = 156;
inline constexpr int IDI_DELETE = 157;
inline constexpr int IDI_TOGGLE_FILE_NAME = 158;

// Main window: commands of its buttons, menu and accelerators
inline constexpr int ID_BROWSE_FOLDER = 11031;      // "..." beside the folder, "Browse for &Folder...\tCtrl+B"
inline constexpr int ID_PREVIOUS_PHOTO = 1025;      // Ctrl+<, Ctrl+U, PgUp
inline constexpr int ID_NEXT_PHOTO = 1026;          // Ctrl+>, Ctrl+J, PgDn
inline constexpr int ID_DELETE_PHOTO = 1016;        // "&Delete", Ctrl+D
inline constexpr int ID_TOGGLE_FILE_NAME = 11032;   // "..." beside the file name, Ctrl+F
inline constexpr int ID_SAVE_CHANGES = 1018;        // "&Save Changes\tCtrl+S", the default button
inline constexpr int ID_REVERT = 1020;              // "Revert", Esc
inline constexpr int ID_EDIT_EXTERNALLY = 1008;     // "&Edit Externally\tCtrl+E", the preview's "&Edit..."
inline constexpr int ID_VIEW_EXIF_INFO = 1021;      // "View EXIF &Info\tCtrl+I", the preview's "More..."
inline constexpr int ID_ROTATE_LEFT = 1027;         // Ctrl+L, the preview's "Rotate &Left"
inline constexpr int ID_ROTATE_RIGHT = 1028;        // Ctrl+R, the preview's "Rotate &Right"
inline constexpr int ID_TOGGLE_NUMBERING = 32796;   // Numbering On/Off, Ctrl+N
inline constexpr int ID_TOGGLE_NEEDS_WORK = 32799;  // Ctrl+W
inline constexpr int ID_INSERT_RIGHTS_NOTICE = 32810;  // Alt+C, no menu item
inline constexpr int ID_SEARCH = 1043;              // "Sea&rch..."
inline constexpr int ID_BACKUP_RESTORE = 32792;     // "&Backup/Restore EXIF..."
inline constexpr int ID_COPY_PHOTOS = 32807;        // "&Copy photos in list..."
inline constexpr int ID_DELETE_PHOTOS = 32808;      // "D&elete photos in list..."
inline constexpr int ID_MOVE_PHOTOS = 32809;        // "&Move photos in list..."
inline constexpr int ID_APP_EXIT = 32791;           // "E&xit\tAlt+F4"
inline constexpr int ID_OPTIONS = 1030;             // "&Options..."
inline constexpr int ID_SORT_BY_DATE = 32797;       // "Sort Photos by Taken &Date"
inline constexpr int ID_SORT_BY_FILE_NAME = 32798;  // "Sort Photos by &File Name"
inline constexpr int ID_ZOOM_IN = 32800;            // "Preview Zoom In\tCtrl+[", Alt+=
inline constexpr int ID_ZOOM_OUT = 32801;           // "Preview Zoom Out\tCtrl+]", Alt+-
inline constexpr int ID_PAN_LEFT = 32802;           // Alt+Left
inline constexpr int ID_PAN_RIGHT = 32803;          // Alt+Right
inline constexpr int ID_PAN_UP = 32804;             // Alt+Up
inline constexpr int ID_PAN_DOWN = 32805;           // Alt+Down
inline constexpr int ID_HELP_CONTENTS = 32786;      // "&Help\tF1"
inline constexpr int ID_ABOUT = 32789;              // "&About..."
inline constexpr int ID_RECHECK_PHOTOS = 1500;      // posted to itself on every activation
inline constexpr int IDC_STATUS_LINE = 1180;        // between Save and Revert: what the user should know

// Main window timers
inline constexpr int TIMER_STARTUP = 0;           // once, 200 ms after opening
inline constexpr int TIMER_FULL_DECODE = 1;       // 200 ms after a one-eighth-size decode
inline constexpr int TIMER_SELECT_FILE_NAME = 2;  // 100 ms after Tab or Enter

// Preview window (its buttons send the main window's commands above)
inline constexpr int IDD_PREVIEW = 150;  // "Nabrel Photo Vantelo - Preview", or "Preview" when docked
inline constexpr int IDC_PREVIEW_FRAME = 1136;
inline constexpr int IDC_PREVIEW_HSCROLL = 1137;
inline constexpr int IDC_PREVIEW_VSCROLL = 1138;
inline constexpr int IDC_ZOOM = 1143;
inline constexpr int IDI_ZOOM = 153;
inline constexpr int IDC_PHOTO_INFO = 1148;     // "Photo Info"
inline constexpr int IDC_DATE_LABEL = 1146;     // "Taken:" or "Created:"
inline constexpr int IDC_DATE = 1097;
inline constexpr int IDC_PIXELS_LABEL = 1145;   // "Pixels:"
inline constexpr int IDC_PIXELS = 1149;
inline constexpr int IDC_SIZE_LABEL = 1147;     // "Size:"
inline constexpr int IDC_SIZE = 1150;
inline constexpr int IDC_NEEDS_WORK = 1038;     // "Needs &Work"

// Options sheet
inline constexpr int ID_APPLY_NOW = 12321;  // the sheet's own Apply button, kept hidden

// Options: General page
inline constexpr int IDD_OPT_GENERAL = 152;        // "General Options"
inline constexpr int IDC_ADVANCE_ON_SAVE = 1017;
inline constexpr int IDC_COPY_KEYWORDS = 1033;
inline constexpr int IDC_COPY_CAPTION = 1034;
inline constexpr int IDC_AUTO_NAME = 1009;         // "Auto-generate new file name"
inline constexpr int IDC_EDITOR_DEFAULT = 1090;    // "Use Default (same as right-clicking ...)"
inline constexpr int IDC_EDITOR_SPECIFY = 1089;    // "Specify:"
inline constexpr int IDC_EDITOR_PATH = 1088;
inline constexpr int IDC_RESTORE_ALWAYS = 11048;
inline constexpr int IDC_RESTORE_NEVER = 11049;
inline constexpr int IDC_RESTORE_ASK = 21050;
inline constexpr int IDC_LIMIT_64 = 11011;         // "Limit file names to 64 characters"
inline constexpr int IDC_FAST_LOAD = 1035;
inline constexpr int IDC_FAST_SCALE = 1036;
inline constexpr int IDC_TOOLTIPS_NONE = 1153;
inline constexpr int IDC_TOOLTIPS_TERSE = 1151;
inline constexpr int IDC_TOOLTIPS_VERBOSE = 11152;
inline constexpr int IDC_GENERAL_LEARN_MORE = 1125;  // "Learn more..."

// Options: Auto-name Format page
inline constexpr int IDD_OPT_FORMAT = 151;  // "Auto-name Format"
inline constexpr int IDC_SAMPLE_RESULT = 1105;
inline constexpr int IDC_NAME_FORMAT = 1131;
inline constexpr int IDC_CODE_KEYWORDS = 1107;         // %K
inline constexpr int IDC_CODE_CAPTION = 1113;          // %C
inline constexpr int IDC_CODE_CURSOR = 1114;           // %X
inline constexpr int IDC_CODE_ORIGINAL_NAME = 1115;    // %O
inline constexpr int IDC_CODE_YEAR = 1116;             // %Y
inline constexpr int IDC_CODE_SHORT_YEAR = 1117;       // %y
inline constexpr int IDC_CODE_MONTH = 1118;            // %M
inline constexpr int IDC_CODE_SHORT_MONTH = 1119;      // %m
inline constexpr int IDC_CODE_MONTH_NAME = 1120;       // %MM
inline constexpr int IDC_CODE_DAY = 1121;              // %D
inline constexpr int IDC_CODE_SHORT_DAY = 1122;        // %d
inline constexpr int IDC_CODE_SEQUENCE = 1123;         // %S
inline constexpr int IDC_CODE_ORIGINAL_NUMBER = 1124;  // %N
inline constexpr int IDC_CODE_HOUR = 11125;            // %h
inline constexpr int IDC_CODE_MINUTE = 1126;           // %t
inline constexpr int IDC_CODE_SECOND = 1127;           // %s
inline constexpr int IDC_CODE_MILITARY_HOUR = 11128;   // %hh
inline constexpr int IDC_CODE_AM_PM = 1130;            // %a

// Welcome box
inline constexpr int IDD_WELCOME = 149;           // "Welcome"
inline constexpr int IDC_WELCOME_TEXT = 1159;
inline constexpr int IDC_DONT_SHOW_AGAIN = 11010;  // "Don't show me this message again."
inline constexpr int IDC_GET_STARTED = 1133;       // "Help me get started..."
inline constexpr int IDC_FIND_OWN_WAY = 1134;      // "I'll find my own way"

// About box
inline constexpr int IDD_ABOUT = 130;  // "About Vantelo..."
inline constexpr int IDC_VERSION = 1002;

// EXIF information dialog
inline constexpr int IDD_EXIF_INFO = 142;  // "Photo EXIF Information"
inline constexpr int IDC_EXIF_LIST = 1099;

// Search and Backup/Restore dialogs: the folder they work on
inline constexpr int IDC_TARGET_FOLDER = 1071;
inline constexpr int IDC_CHOOSE_FOLDER = 1072;  // "..."

// Search dialog (its criteria boxes share numbers with the main window's fields)
inline constexpr int IDD_SEARCH = 134;  // "Search for Photos"
inline constexpr int IDC_SEARCH_SUBFOLDERS = 1073;  // "Also search in sub-folders"
inline constexpr int IDC_SEARCH_FILE_NAME = 1061;
inline constexpr int IDC_SEARCH_KEYWORDS = 1052;
inline constexpr int IDC_SEARCH_CAPTION = 1054;
inline constexpr int IDC_SEARCH_GRADE = 11043;
inline constexpr int IDC_SEARCH_NEEDS_WORK = 1078;  // "Look for photos marked \"Needs Work\""
inline constexpr int IDC_SEARCH_NOW = 1060;         // "Search Now"

// Backup/Restore dialog
inline constexpr int IDD_BACKUP_RESTORE = 143;  // "Backup/Restore EXIF Information"
inline constexpr int IDC_BACKUP_LEARN_MORE = 21090;   // "Learn more..."
inline constexpr int IDC_PROCESS_SUBFOLDERS = 1129;   // "Also process sub-folders"
inline constexpr int IDC_PROCESS = 1128;              // "Process"

// Progress window
inline constexpr int IDD_PROGRESS = 148;  // "Progress"
inline constexpr int IDC_PROGRESS_TEXT = 1132;

// Repair prompt
inline constexpr int IDD_REPAIR = 132;  // "Repair Data in Photo Files"
inline constexpr int IDC_REPAIR_MESSAGE = 1084;
inline constexpr int IDC_REPAIR_FILES = 1044;        // list box
inline constexpr int IDC_REMEMBER_ANSWER = 1047;     // "Remember my answer, and don't ask again."
inline constexpr int IDC_REPAIR_LEARN_MORE = 11090;  // "Learn More..."

// Repair report (its number is also the main window's menu)
inline constexpr int IDD_REPAIRED = 135;  // "Data Repaired in Photo Files"
inline constexpr int IDC_REPAIRED_MESSAGE = 1084;
inline constexpr int IDC_REPAIRED_FILES = 1044;  // read-only edit box

// EXIF processing explanation
inline constexpr int IDD_LEARN_EXIF = 144;  // "Learn about Vantelo's EXIF processing"

}  // namespace res
