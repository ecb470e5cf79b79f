// Every resource and control id of the program, named once: the resource script, the
// code and the tests use these names.
#pragma once

// The string table.
#define IDS_DESCRIPTION 1  // the saver's name where the system lists screen savers
#define IDS_INI_FILE 1001  // the settings file name
#define IDS_SECTION 1007   // the settings section, and the caption of the dialog's boxes
#define IDS_ABOUT 1008     // the about text
#define IDS_SAVE_FAILED 1009  // the dialog's box when no place of the settings file can be written

#define IDI_SAVER 100

// The configuration dialog and its controls.
#define IDD_CONFIGURE 2003
#define IDC_STATIC -1  // a label that nothing refers to
#define IDC_SPEED_GROUP 101
#define IDC_SIZE_GROUP 102
#define IDC_DELAY 500
#define IDC_ROWS 501
#define IDC_ABOUT 502
#define IDC_DRIVE 1002
#define IDC_WIDTH 1013
#define IDC_FULL_FRAME 1015
#define IDC_ROWS_LABEL 1016
#define IDC_HEIGHT 1023
