// Every resource and control id of the program, named once: the resource script, the
// code and the tests use these names.
#pragma once

// The string table's ids are the core's (core/StringIds.h).
#include "core/StringIds.h"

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
