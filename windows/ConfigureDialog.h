// The configuration dialog (resource 2003). ScreenSaverConfigureDialog and
// RegisterDialogClasses, which the host calls, are declared in host/ScreenSaverHost.h.
#pragma once

#include "platform/Platform.h"

// Shows the rows value and enables the field and its label below the full-frame value;
// blanks and disables both from it on.
void UpdateRowsField(HWND dialog, int rows);
