#include "tests/dialog/DialogDriver.h"

#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

const char DialogCaption[] = "Vellomar setup";

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

void SendOne(INPUT* input) {
    SendInput(1, input, sizeof(INPUT));
}

void KeyEvent(WORD key, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = (WORD)MapVirtualKeyA(key, 0);
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendOne(&input);
}

void MouseEvent(DWORD flags, LONG x, LONG y) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
    input.mi.dwFlags = flags;
    SendOne(&input);
}

struct WindowSearch {
    DWORD processId;
    const char* caption;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    WindowSearch* search = (WindowSearch*)data;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char caption[256];
    if (owner == search->processId && GetWindowTextA(window, caption, sizeof caption) >= 0 &&
        strcmp(caption, search->caption) == 0 && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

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

std::string SaverModulePath() {
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return std::string();
    }
    return FolderOf(self) + "\\VELLOMAR.SCR";
}

std::string SettingsFilePath() {
    char windows[MAX_PATH];
    UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return std::string();
    }
    return std::string(windows) + "\\vellomar.ini";
}

bool ReadSettingsFile(std::string* text) {
    text->clear();
    FILE* file = fopen(SettingsFilePath().c_str(), "rb");
    if (!file) {
        return false;
    }
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) {
        text->append(buffer, got);
    }
    fclose(file);
    return true;
}

bool WriteSettingsFile(const std::string& text) {
    FILE* file = fopen(SettingsFilePath().c_str(), "wb");
    if (!file) {
        return false;
    }
    bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && written;
}

void DeleteSettingsFile() {
    DeleteFileA(SettingsFilePath().c_str());
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    for (;;) {
        if (condition()) {
            return true;
        }
        if (GetTickCount() - start > timeoutMs) {
            return false;
        }
        Sleep(5);
    }
}

bool StartConfiguration(const char* arguments, SaverRun* run) {
    memset(run, 0, sizeof *run);
    std::string module = SaverModulePath();
    std::string commandLine = "\"" + module + "\"";
    if (arguments[0] != '\0') {
        commandLine += " ";
        commandLine += arguments;
    }
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(module.c_str(), line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &startup,
                        &run->process)) {
        return false;
    }
    run->dialog = WaitForProcessWindow(*run, DialogCaption, 15000);
    if (!run->dialog) {
        return false;
    }
    // The dialog takes the focus once its opening is done: the Delay field, first tab stop.
    return WaitUntil([&] { return FocusedControl(run->dialog) != NULL; });
}

long WaitForExit(SaverRun* run, DWORD timeoutMs) {
    if (!run->process.hProcess) {
        return -1000;
    }
    if (WaitForSingleObject(run->process.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        return -1000;
    }
    DWORD code = 0;
    GetExitCodeProcess(run->process.hProcess, &code);
    CloseHandle(run->process.hProcess);
    CloseHandle(run->process.hThread);
    memset(&run->process, 0, sizeof run->process);
    return (long)code;
}

void EndRun(SaverRun* run) {
    if (run->process.hProcess) {
        TerminateProcess(run->process.hProcess, 99);
        WaitForExit(run, 5000);
    }
}

HWND FindProcessWindow(const SaverRun& run, const char* caption) {
    WindowSearch search = {run.process.dwProcessId, caption, NULL};
    EnumWindows(MatchWindow, (LPARAM)&search);
    return search.found;
}

HWND WaitForProcessWindow(const SaverRun& run, const char* caption, DWORD timeoutMs) {
    HWND found = NULL;
    WaitUntil([&] { return (found = FindProcessWindow(run, caption)) != NULL; }, timeoutMs);
    return found;
}

std::string MessageBoxText(HWND box) {
    std::string text;
    EnumChildWindows(box, CollectStaticText, (LPARAM)&text);
    return text;
}

void PressKey(WORD key) {
    KeyEvent(key, false);
    KeyEvent(key, true);
}

void PressKeyWith(WORD modifier, WORD key) {
    KeyEvent(modifier, false);
    PressKey(key);
    KeyEvent(modifier, true);
}

void TypeText(const char* text) {
    for (const char* c = text; *c; ++c) {
        SHORT scan = VkKeyScanA(*c);
        WORD key = LOBYTE(scan);
        if (HIBYTE(scan) & 1) {
            PressKeyWith(VK_SHIFT, key);
        } else {
            PressKey(key);
        }
    }
}

void ClickAt(int x, int y) {
    // Absolute mouse coordinates run from 0 to 65535 across the primary screen and map
    // back to pixel (coordinate * size / 65536); rounding up lands inside the pixel.
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    LONG ax = (LONG)(((long long)x * 65536 + width - 1) / width);
    LONG ay = (LONG)(((long long)y * 65536 + height - 1) / height);
    const DWORD at = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    MouseEvent(at, ax, ay);
    // The X server reports the pointer move back to Wine some time later; pressing
    // before that could let a stale position come between the move and the press.
    WaitUntil([&] {
        POINT cursor;
        return GetCursorPos(&cursor) && cursor.x == x && cursor.y == y;
    }, 1000);
    // Each button event carries the position too, so it lands where it is meant to.
    MouseEvent(at | MOUSEEVENTF_LEFTDOWN, ax, ay);
    MouseEvent(at | MOUSEEVENTF_LEFTUP, ax, ay);
}

void ClickControl(HWND dialog, int id) {
    RECT rect = {};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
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
    return (int)SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0);
}

HWND FocusedControl(HWND dialog) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, NULL), &info)) {
        return NULL;
    }
    return info.hwndFocus;
}

::testing::AssertionResult ReplaceFieldText(HWND dialog, int id, const char* text) {
    HWND field = GetDlgItem(dialog, id);
    ClickControl(dialog, id);
    if (!WaitUntil([&] { return FocusedControl(dialog) == field; })) {
        return ::testing::AssertionFailure()
               << "field " << id << " did not get the focus (it is on control "
               << GetDlgCtrlID(FocusedControl(dialog)) << ")";
    }
    PressKey(VK_END);
    PressKeyWith(VK_SHIFT, VK_HOME);
    PressKey(VK_DELETE);
    TypeText(text);
    if (!WaitUntil([&] { return ControlText(dialog, id) == text; })) {
        return ::testing::AssertionFailure()
               << "field " << id << " shows \"" << ControlText(dialog, id) << "\"";
    }
    return ::testing::AssertionSuccess();
}

bool SaveWindowPicture(HWND window, const char* path) {
    RECT rect;
    if (!GetWindowRect(window, &rect)) {
        return false;
    }
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    HDC screen = GetDC(NULL);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    bool saved = false;
    if (bitmap && memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
        GdiFlush();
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
            saved = fclose(out) == 0 && saved;
        }
        SelectObject(memory, old);
    }
    if (bitmap) {
        DeleteObject(bitmap);
    }
    if (memory) {
        DeleteDC(memory);
    }
    ReleaseDC(NULL, screen);
    return saved;
}
