#include "settings/ConfigureDialog.h"

#include "host/ScreenSaverHost.h"
#include "imaging/ScreenBand.h"
#include "resources/ResourceIds.h"
#include "settings/SettingsStore.h"

SaverSettings DialogSettings;
int RememberedRows;

namespace {

const char InvalidDriveText[] = "Invalid drive";
const char ColorDepthText[] =
    "The screen saver will not display properly with the screen set to 8 bpp or lower "
    "color depth.  The color depth should be set to highcolor or truecolor (15 bpp or "
    "greater)";

enum {
    DriveFieldSize = 50,
    AboutTextSize = 500,
    NumberTextSize = 16,
    MinDelay = 5,
    MaxDelay = 30000,
};

// The rows field as a Rows value: GetDlgItemInt gives 0 for text that is no unsigned
// number, and a number of 2^31 or more does not fit the signed setting; both become 1.
int RowsFieldNumber(HWND dialog) {
    UINT number = GetDlgItemInt(dialog, IdRowsField, NULL, FALSE);
    if (number == 0 || number > 0x7fffffffu) {
        return 1;
    }
    return (int)number;
}

void WriteNumberKey(const char* key, int value) {
    char text[NumberTextSize];
    wsprintfA(text, "%ld", (long)value);
    WritePrivateProfileStringA(SettingsSection, key, text, SettingsFileName);
}

void SetupSlider(HWND dialog, int id, int position) {
    SendDlgItemMessageA(dialog, id, TBM_SETRANGE, FALSE, MAKELPARAM(1, 100));
    SendDlgItemMessageA(dialog, id, TBM_SETPOS, TRUE, position);
}

void OpenDialog(HWND dialog) {
    LoadSaverSettings(&DialogSettings.Delay, &DialogSettings.Rows, &DialogSettings.Drive,
                      &DialogSettings.Width, &DialogSettings.Height);
    RememberedRows = DialogSettings.Rows;

    char text[NumberTextSize];
    wsprintfA(text, "%ld", (long)DialogSettings.Delay);
    SetDlgItemTextA(dialog, IdDelayField, text);

    UpdateRowsField(dialog, DialogSettings.Rows);
    CheckDlgButton(dialog, IdFullFrameBox,
                   DialogSettings.Rows >= FullFrameRows ? BST_CHECKED : BST_UNCHECKED);

    // A Drive key with an empty value leaves the character 0, and "%c" of 0 ends the
    // text at once: the field shows empty.
    wsprintfA(text, "%c", DialogSettings.Drive);
    SetDlgItemTextA(dialog, IdDriveField, text);

    char about[AboutTextSize];
    if (LoadStringA(hMainInstance, IDS_ABOUT, about, AboutTextSize) <= 0) {
        about[0] = '\0';
    }
    SetDlgItemTextA(dialog, IdAboutBox, about);

    SetupSlider(dialog, IdWidthSlider, DialogSettings.Width);
    SetupSlider(dialog, IdHeightSlider, DialogSettings.Height);
}

// The box is an automatic check box: it has already changed state when this runs.
void ToggleFullFrame(HWND dialog) {
    if (IsDlgButtonChecked(dialog, IdFullFrameBox)) {
        RememberedRows = RowsFieldNumber(dialog);
        DialogSettings.Rows = FullFrameRows;
    } else {
        // A remembered number of the full-frame value or more would leave the field empty
        // and disabled with the box unchecked; the smallest step stands in for it.
        DialogSettings.Rows = RememberedRows < FullFrameRows ? RememberedRows : 1;
    }
    UpdateRowsField(dialog, DialogSettings.Rows);
}

// Drive first: nothing is written unless the drive's root can be searched.
bool DriveIsUsable(char letter) {
    if (letter == '\0') {
        return false;
    }
    const char pattern[] = {letter, ':', '\\', '*', '.', '*', '\0'};
    // A removable drive without a medium fails the search rather than bringing up the
    // system's "no disk" box: the host sets the process's error mode for that.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    FindClose(search);
    return true;
}

void SaveAndClose(HWND dialog) {
    char drive[DriveFieldSize];
    if (GetDlgItemTextA(dialog, IdDriveField, drive, DriveFieldSize) <= 0) {
        drive[0] = '\0';
    }
    if (!DriveIsUsable(drive[0])) {
        MessageBoxA(dialog, InvalidDriveText, SettingsSection, MB_OK | MB_ICONERROR);
        return;
    }

    DialogSettings.Drive = drive[0];
    const char driveText[] = {drive[0], '\0'};
    WritePrivateProfileStringA(SettingsSection, "Drive", driveText, SettingsFileName);

    // Limited as an unsigned number, so that 2^31 and above end at the maximum too.
    UINT delay = GetDlgItemInt(dialog, IdDelayField, NULL, FALSE);
    if (delay > MaxDelay) {
        delay = MaxDelay;
    }
    if (delay < MinDelay) {
        delay = MinDelay;
    }
    DialogSettings.Delay = (int)delay;
    WriteNumberKey("Delay", DialogSettings.Delay);

    DialogSettings.Rows =
        IsDlgButtonChecked(dialog, IdFullFrameBox) ? (int)FullFrameRows : RowsFieldNumber(dialog);
    WriteNumberKey("Rows", DialogSettings.Rows);

    DialogSettings.Width = (int)SendDlgItemMessageA(dialog, IdWidthSlider, TBM_GETPOS, 0, 0);
    WriteNumberKey("Width", DialogSettings.Width);
    DialogSettings.Height = (int)SendDlgItemMessageA(dialog, IdHeightSlider, TBM_GETPOS, 0, 0);
    WriteNumberKey("Height", DialogSettings.Height);

    if (GetScreenColorDepth() <= 8) {
        MessageBoxA(dialog, ColorDepthText, SettingsSection, MB_OK | MB_ICONINFORMATION);
    }
    EndDialog(dialog, 1);
}

}  // namespace

void UpdateRowsField(HWND dialog, int rows) {
    char text[NumberTextSize] = "";
    bool number = rows < FullFrameRows;
    if (number) {
        wsprintfA(text, "%ld", (long)rows);
    }
    EnableWindow(GetDlgItem(dialog, IdRowsField), number);
    EnableWindow(GetDlgItem(dialog, IdRowsLabel), number);
    SetDlgItemTextA(dialog, IdRowsField, text);
}

extern "C" BOOL WINAPI RegisterDialogClasses(HANDLE instance) {
    InitCommonControls();
    return TRUE;
}

extern "C" BOOL WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam,
                                                  LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        OpenDialog(dialog);
        return TRUE;  // the dialog manager focuses the first tab stop, the Delay field
    }
    if (message != WM_COMMAND) {
        return FALSE;
    }
    switch (LOWORD(wParam)) {
    case IDOK:
        SaveAndClose(dialog);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return TRUE;
    case IdFullFrameBox:
        ToggleFullFrame(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}
