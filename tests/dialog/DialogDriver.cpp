/*
 * Helpers for tests that drive a dialog living in another process. StartConfiguration comes first:
 * it launches the module and leaves the dialog's window in the run, and the other helpers work on
 * that handle or on a message box's. Input goes in as simulated clicks and keys, while state comes
 * back through window queries and messages. The two are not synchronised, so code that types or
 * clicks polls with PumpUntil until the expected state shows.
 */
#include "tests/dialog/DialogDriver.h"

#include <stdio.h>
#include <string.h>

namespace {

const char kDialogCaption[] = "Vellomar setup";

// Returns TRUE for every child so that the enumeration reaches them all; a static with no text,
// such as an icon, adds no empty line.
BOOL CALLBACK CollectStaticText(HWND child, LPARAM data) {
    std::string* text = (std::string*)data;
    char className[64];
    char caption[1024];
    if (GetClassNameA(child, className, sizeof className) > 0 &&
        lstrcmpiA(className, "Static") == 0 && GetWindowTextA(child, caption, sizeof caption) > 0) {
        if (!text->empty()) {
            *text += "\n";
        }
        *text += caption;
    }
    return TRUE;
}

}  // namespace

// False can also come after a successful launch, when the window or its focus does not appear in
// time; the process is not ended here.
bool StartConfiguration(const char* arguments, SaverRun* run) {
    if (!LaunchSaver(arguments, run)) {
        return false;
    }
    run->window = WaitForProcessWindow(*run, kDialogCaption, 15000);
    if (!run->window) {
        return false;
    }
    // The dialog takes the focus once its opening is done: the Delay field, first tab stop.
    return PumpUntil(5000, [&] { return FocusedControl(run->window) != nullptr; });
}

std::string MessageBoxText(HWND box) {
    std::string text;
    EnumChildWindows(box, CollectStaticText, (LPARAM)&text);
    return text;
}

void ClickControl(HWND dialog, int id) {
    RECT rect = {};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    // The rectangle is in screen coordinates, so the dialog must be visible and uncovered at the
    // control's centre.
    ClickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

std::string ControlText(HWND dialog, int id) {
    char text[256] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

bool ControlEnabled(HWND dialog, int id) {
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

bool BoxChecked(HWND dialog, int id) {
    return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int SliderPosition(HWND dialog, int id) {
    // Neither this message nor BM_GETCHECK carries a pointer, so both work across processes.
    return (int)SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0);
}

HWND FocusedControl(HWND dialog) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    // GetFocus would see only the calling thread's own input state, so the dialog's thread is
    // asked instead.
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info)) {
        return nullptr;
    }
    return info.hwndFocus;
}

::testing::AssertionResult ReplaceFieldText(HWND dialog, int id, const char* text) {
    HWND field = GetDlgItem(dialog, id);
    ClickControl(dialog, id);
    if (!PumpUntil(5000, [&] { return FocusedControl(dialog) == field; })) {
        return ::testing::AssertionFailure()
               << "field " << id << " did not get the focus (it is on control "
               << GetDlgCtrlID(FocusedControl(dialog)) << ")";
    }
    // On a loaded machine the X server may take the keys before Wine has moved its own
    // focus to the field, and they are lost: the keys go again, each time selecting what
    // the field holds, so a second try gives the same text as a first one would.
    for (int tries = 0; tries < 3; tries++) {
        // End, then Shift+Home, selects the whole line whatever the caret position was after the
        // click.
        SendKey(VK_END);
        SendKeyWith(VK_SHIFT, VK_HOME);
        SendKey(VK_DELETE);
        TypeText(text);
        if (PumpUntil(2000, [&] { return ControlText(dialog, id) == text; })) {
            return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "field " << id << " shows \"" << ControlText(dialog, id) << "\"";
}

bool SaveWindowPicture(HWND window, const char* path) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) {
        return false;
    }
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height makes the rows bottom-up, the order a bitmap file expects, so the bits can
    // be written unchanged.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool saved = false;
    if (bitmap && memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        // GDI may batch the copy; it must be finished before the bits are read directly.
        GdiFlush();
        // Rows are padded to 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
        DWORD stride = ((DWORD)width * 3 + 3) & ~3u;
        DWORD imageSize = stride * (DWORD)height;
        BITMAPFILEHEADER file = {};
        file.bfType = 0x4d42;  // "BM"
        file.bfOffBits = sizeof file + sizeof info.bmiHeader;
        file.bfSize = file.bfOffBits + imageSize;
        FILE* out = fopen(path, "wb");
        if (out) {
            saved = fwrite(&file, sizeof file, 1, out) == 1 &&
                    fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                    fwrite(bits, imageSize, 1, out) == 1;
            // fclose stands first so that it runs even after a failed write; its own failure also
            // counts, since buffered data may be lost there.
            saved = fclose(out) == 0 && saved;
        }
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(memory, old);
    }
    if (bitmap) {
        DeleteObject(bitmap);
    }
    if (memory) {
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
    return saved;
}
