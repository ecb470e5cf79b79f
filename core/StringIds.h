// The ids of the program's texts (core/StringTable.inc). The Windows module carries the
// table as a string resource; the native layer serves the same lines to LoadStringA.
#pragma once

#define IDS_DESCRIPTION 1  // the saver's name where the system lists screen savers
#define IDS_INI_FILE 1001  // the settings file name
#define IDS_SECTION 1007   // the settings section, and the caption of the dialog's boxes
#define IDS_ABOUT 1008     // the about text
#define IDS_SAVE_FAILED 1009  // the dialog's box when no place of the settings file can be written
