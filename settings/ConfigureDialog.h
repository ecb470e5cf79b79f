// The configuration dialog (resource 2003): the dialog's own copy of the settings and the
// helper that puts the rows field into its number or full-frame state.
// ScreenSaverConfigureDialog and RegisterDialogClasses are declared in host/ScreenSaverHost.h.
#pragma once

#include "platform/Platform.h"
#include "settings/SaverSettings.h"

enum {
    IdDelayField = 500,
    IdRowsField = 501,
    IdAboutBox = 502,
    IdDriveField = 1002,
    IdWidthSlider = 1013,
    IdFullFrameBox = 1015,
    IdRowsLabel = 1016,
    IdHeightSlider = 1023,
};

// Filled when the dialog opens, changed by the full-frame box and by OK.
extern SaverSettings DialogSettings;
// The rows number brought back into the rows field when the full-frame box is unchecked.
extern int RememberedRows;

// Shows the rows value and enables the field and its label below the full-frame value;
// blanks and disables both from it on.
void UpdateRowsField(HWND dialog, int rows);
