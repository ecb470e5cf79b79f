#include "windows/ConfigureDialog.h"

#include "core/SaverSettings.h"
#include "core/SettingsStore.h"
#include "windows/ColorDepth.h"
#include "windows/SaveSettings.h"
#include "windows/host/ScreenSaverHost.h"
#include "windows/resources/ResourceIds.h"

namespace {

// The dialog's own copy of the settings: filled when it opens, changed by the full-frame
// box and by OK.
SaverSettings DialogSettings;
// Where they are read from and written to, named by the string table when it opens.
SettingsFile DialogSettingsFile;
// The rows number brought back into the rows field when the full-frame box is unchecked.
int RememberedRows;

const char kInvalidDriveText[] = "Invalid drive";
const char kColorDepthWarningText[] =
    "The screen saver will not display properly with the screen set to 8 bpp or lower "
    "color depth.  The color depth should be set to highcolor or truecolor (15 bpp or "
    "greater)";

const int kDriveFieldSize = 50;
const int kAboutTextSize = 500;
const int kNumberTextSize = 16;
const int kMessageTextSize = 200;

// The rows field as a Rows value: GetDlgItemInt gives 0 for text that is no unsigned
// number, and a number of 2^31 or more does not fit the signed setting; both become 1.
int RowsFieldNumber(HWND dialog) {
    UINT number = GetDlgItemInt(dialog, IDC_ROWS, nullptr, FALSE);
    if (number == 0 || number > (UINT)kRowsSetting.highest) {
        return kRowsSetting.lowest;
    }
    return (int)number;
}

void SetupSlider(HWND dialog, int id, const SettingRange& setting, int position) {
    SendDlgItemMessageA(dialog, id, TBM_SETRANGE, FALSE, MAKELPARAM(setting.lowest, setting.highest));
    SendDlgItemMessageA(dialog, id, TBM_SETPOS, TRUE, position);
}

void OpenDialog(HWND dialog) {
    DialogSettingsFile = LoadSettingsFile(hMainInstance);
    DialogSettings = LoadSaverSettings(DialogSettingsFile);
    RememberedRows = DialogSettings.Rows;

    char text[kNumberTextSize];
    wsprintfA(text, "%ld", (long)DialogSettings.Delay);
    SetDlgItemTextA(dialog, IDC_DELAY, text);

    UpdateRowsField(dialog, DialogSettings.Rows);
    CheckDlgButton(dialog, IDC_FULL_FRAME,
                   DialogSettings.Rows >= FullFrameRows ? BST_CHECKED : BST_UNCHECKED);

    // A Drive key with an empty value leaves the character 0, and "%c" of 0 ends the
    // text at once: the field shows empty.
    wsprintfA(text, "%c", DialogSettings.Drive);
    SetDlgItemTextA(dialog, IDC_DRIVE, text);

    char about[kAboutTextSize];
    if (LoadStringA(hMainInstance, IDS_ABOUT, about, kAboutTextSize) <= 0) {
        about[0] = '\0';
    }
    SetDlgItemTextA(dialog, IDC_ABOUT, about);

    SetupSlider(dialog, IDC_WIDTH, kWidthSetting, DialogSettings.Width);
    SetupSlider(dialog, IDC_HEIGHT, kHeightSetting, DialogSettings.Height);
}

// The box is an automatic check box: it has already changed state when this runs.
void ToggleFullFrame(HWND dialog) {
    if (IsDlgButtonChecked(dialog, IDC_FULL_FRAME)) {
        RememberedRows = RowsFieldNumber(dialog);
        DialogSettings.Rows = FullFrameRows;
    } else {
        // A remembered number of the full-frame value or more would leave the field empty
        // and disabled with the box unchecked; the smallest step stands in for it.
        DialogSettings.Rows = RememberedRows < FullFrameRows ? RememberedRows : 1;
    }
    UpdateRowsField(dialog, DialogSettings.Rows);
}

// Neither place of the settings file could be written: the box names the user's own file,
// the one place a standard user may write (the Windows folder's where there is none).
void ShowSaveFailed(HWND dialog) {
    char path[SettingsPathSize];
    if (DialogSettingsFile.userFileName[0]) {
        lstrcpynA(path, DialogSettingsFile.userFileName, SettingsPathSize);
    } else {
        UINT length = GetWindowsDirectoryA(path, SettingsPathSize);
        if (length == 0 || length + 1 + lstrlenA(DialogSettingsFile.fileName) >= SettingsPathSize) {
            path[0] = '\0';
        } else {
            lstrcatA(path, "\\");
            lstrcatA(path, DialogSettingsFile.fileName);
        }
    }
    char format[kMessageTextSize];
    if (LoadStringA(hMainInstance, IDS_SAVE_FAILED, format, kMessageTextSize) <= 0) {
        format[0] = '\0';
    }
    // wsprintfA writes at most 1024 characters.
    char text[1024 + 1];
    wsprintfA(text, format, path);
    MessageBoxA(dialog, text, DialogSettingsFile.section, MB_OK | MB_ICONERROR);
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
    char drive[kDriveFieldSize];
    if (GetDlgItemTextA(dialog, IDC_DRIVE, drive, kDriveFieldSize) <= 0) {
        drive[0] = '\0';
    }
    if (!DriveIsUsable(drive[0])) {
        MessageBoxA(dialog, kInvalidDriveText, DialogSettingsFile.section, MB_OK | MB_ICONERROR);
        return;
    }

    SaverSettings saved = DialogSettings;
    saved.Drive = drive[0];
    // Limited as an unsigned number, so that 2^31 and above end at the maximum too.
    UINT delay = GetDlgItemInt(dialog, IDC_DELAY, nullptr, FALSE);
    if (delay > (UINT)kDelaySetting.highest) {
        delay = kDelaySetting.highest;
    }
    if (delay < (UINT)kDelaySetting.lowest) {
        delay = kDelaySetting.lowest;
    }
    saved.Delay = (int)delay;
    saved.Rows =
        IsDlgButtonChecked(dialog, IDC_FULL_FRAME) ? (int)FullFrameRows : RowsFieldNumber(dialog);
    saved.Width = (int)SendDlgItemMessageA(dialog, IDC_WIDTH, TBM_GETPOS, 0, 0);
    saved.Height = (int)SendDlgItemMessageA(dialog, IDC_HEIGHT, TBM_GETPOS, 0, 0);

    if (SaveSaverSettings(DialogSettingsFile, saved) < 0) {
        ShowSaveFailed(dialog);
        return;
    }
    DialogSettings = saved;

    if (GetScreenColorDepth() <= 8) {
        MessageBoxA(dialog, kColorDepthWarningText, DialogSettingsFile.section, MB_OK | MB_ICONINFORMATION);
    }
    EndDialog(dialog, 1);
}

}  // namespace

void UpdateRowsField(HWND dialog, int rows) {
    char text[kNumberTextSize] = "";
    bool number = rows < FullFrameRows;
    if (number) {
        wsprintfA(text, "%ld", (long)rows);
    }
    EnableWindow(GetDlgItem(dialog, IDC_ROWS), number);
    EnableWindow(GetDlgItem(dialog, IDC_ROWS_LABEL), number);
    SetDlgItemTextA(dialog, IDC_ROWS, text);
}

// The common controls (the dialog's trackbars) are loaded here, by the configuration run
// alone: linked in, comctl32 would be loaded into every saver process too, which never
// shows a dialog (about a megabyte of memory and part of the start). The manifest makes
// this the current version 6.
extern "C" BOOL WINAPI RegisterDialogClasses(HANDLE instance) {
    HMODULE controls = LoadLibraryA("comctl32.dll");
    auto initCommonControls =
        controls ? (void(WINAPI*)(void))(void*)GetProcAddress(controls, "InitCommonControls") : nullptr;
    if (!initCommonControls) {
        return FALSE;
    }
    initCommonControls();
    return TRUE;
}

extern "C" INT_PTR WINAPI ScreenSaverConfigureDialog(HWND dialog, UINT message, WPARAM wParam,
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
    case IDC_FULL_FRAME:
        ToggleFullFrame(dialog);
        return FALSE;
    default:
        return FALSE;
    }
}
