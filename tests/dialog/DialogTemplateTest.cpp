// Dialog 2003 as compiled into VELLOMAR.SCR: the raw template, and the same template laid
// out by the dialog manager in this process (dialog units of the 8-point font).
#include "windows/resources/ResourceIds.h"
#include "tests/dialog/DialogDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const DWORD kChild = WS_CHILD | WS_VISIBLE;
const DWORD kLabel = kChild | SS_LEFT | WS_GROUP;
const DWORD kField = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
const WORD kNoId = (WORD)IDC_STATIC;  // 0xffff in the template

struct ControlRow {
    WORD id;
    const char* className;
    const char* text;
    short x, y, cx, cy;
    DWORD style;
};

const ControlRow kControls[] = {
    {IDC_SPEED_GROUP, "Button", "Animation speed", 6, 6, 115, 62, kChild | BS_GROUPBOX | WS_GROUP},
    {kNoId, "Static", "&Delay (milliseconds):", 14, 21, 64, 8, kLabel},
    {IDC_DELAY, "Edit", "", 82, 19, 30, 13, kField},
    {IDC_ROWS_LABEL, "Static", "&Rows to scroll:", 14, 38, 47, 8, kLabel},
    {IDC_ROWS, "Edit", "", 82, 36, 30, 13, kField},
    {IDC_FULL_FRAME, "Button", "&scroll full frame", 53, 52, 62, 10,
     kChild | BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP},
    {IDC_SIZE_GROUP, "Button", "Frame size (as % of screen)", 6, 74, 115, 79, kChild | BS_GROUPBOX | WS_GROUP},
    {kNoId, "Static", "&Width:", 14, 96, 39, 8, kLabel},
    {IDC_WIDTH, "msctls_trackbar32", "Slider1", 9, 106, 61, 21, kChild | WS_TABSTOP | TBS_HORZ | TBS_BOTTOM},
    {kNoId, "Static", "min", 13, 126, 19, 8, kLabel},
    {kNoId, "Static", "max", 55, 126, 19, 8, kLabel},
    {kNoId, "Static", "&Height:", 77, 87, 26, 8, kLabel},
    {IDC_HEIGHT, "msctls_trackbar32", "Slider1", 78, 96, 21, 55, kChild | WS_TABSTOP | TBS_VERT | TBS_RIGHT},
    {kNoId, "Static", "min", 100, 99, 15, 8, kLabel},
    {kNoId, "Static", "max", 100, 137, 14, 8, kLabel},
    {IDOK, "Button", "OK", 135, 10, 41, 14, kChild | BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {IDCANCEL, "Button", "Cancel", 135, 26, 41, 14, kChild | BS_PUSHBUTTON | WS_TABSTOP},
    {kNoId, "Static", "Dri&ve:", 135, 61, 19, 8, kLabel},
    {IDC_DRIVE, "Edit", "", 158, 59, 17, 13, kField},
    {IDC_ABOUT, "Edit", "", 6, 160, 172, 40,
     kChild | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY},
};
const size_t kControlCount = sizeof kControls / sizeof kControls[0];

// A DLGTEMPLATE (the form without DIALOGEX) read item by item. Layout:
//   DWORD style, DWORD exstyle, WORD items, short x, y, cx, cy,
//   menu, class, caption (each 0, 0xffff+ordinal, or a UTF-16 string), and with DS_SETFONT
//   WORD points + UTF-16 face; then per item, aligned to a DWORD:
//   DWORD style, DWORD exstyle, short x, y, cx, cy, WORD id, class, text, WORD extra bytes.
class TemplateReader {
public:
    TemplateReader(const BYTE* data, size_t size) : data_(data), size_(size), at_(0) {}

    bool Word(WORD* value) {
        if (at_ + 2 > size_) {
            return false;
        }
        *value = (WORD)(data_[at_] | (data_[at_ + 1] << 8));
        at_ += 2;
        return true;
    }
    bool Dword(DWORD* value) {
        WORD low, high;
        if (!Word(&low) || !Word(&high)) {
            return false;
        }
        *value = low | ((DWORD)high << 16);
        return true;
    }
    bool Short(short* value) {
        WORD word;
        if (!Word(&word)) {
            return false;
        }
        *value = (short)word;
        return true;
    }
    // A name or an ordinal; an ordinal comes back as "#<number>", nothing as "".
    bool NameOrOrdinal(std::string* text) {
        WORD first;
        if (!Word(&first)) {
            return false;
        }
        if (first == 0xffff) {
            WORD ordinal;
            if (!Word(&ordinal)) {
                return false;
            }
            *text = "#" + std::to_string(ordinal);
            return true;
        }
        text->clear();
        for (WORD c = first; c != 0;) {
            *text += c < 0x80 ? (char)c : '?';
            if (!Word(&c)) {
                return false;
            }
        }
        return true;
    }
    void AlignToDword() { at_ = (at_ + 3) & ~(size_t)3; }

private:
    const BYTE* data_;
    size_t size_;
    size_t at_;
};

class DialogTemplate : public ::testing::Test {
protected:
    void SetUp() override {
        module_ = LoadLibraryExA(SaverModulePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_TRUE(module_ != nullptr) << SaverModulePath();
        HRSRC resource = FindResourceA(module_, MAKEINTRESOURCEA(2003), (LPCSTR)RT_DIALOG);
        ASSERT_TRUE(resource != nullptr);
        HGLOBAL loaded = LoadResource(module_, resource);
        ASSERT_TRUE(loaded != nullptr);
        data_ = (const BYTE*)LockResource(loaded);
        size_ = SizeofResource(module_, resource);
        ASSERT_TRUE(data_ != nullptr);
    }
    void TearDown() override {
        if (module_) {
            FreeLibrary(module_);
        }
    }

    HMODULE module_ = nullptr;
    const BYTE* data_ = nullptr;
    size_t size_ = 0;
};

INT_PTR CALLBACK IdleDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

TEST_F(DialogTemplate, HeaderAndControlsAreAsDesigned) {
    TemplateReader reader(data_, size_);
    DWORD style, exStyle;
    WORD items;
    short x, y, cx, cy;
    ASSERT_TRUE(reader.Dword(&style) && reader.Dword(&exStyle) && reader.Word(&items));
    ASSERT_NE(0xffff0001u, style) << "a DIALOGEX template";
    EXPECT_EQ((DWORD)(DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SETFONT),
              style);
    EXPECT_EQ(0u, exStyle);
    ASSERT_TRUE(reader.Short(&x) && reader.Short(&y) && reader.Short(&cx) && reader.Short(&cy));
    EXPECT_EQ(6, x);
    EXPECT_EQ(18, y);
    EXPECT_EQ(183, cx);
    EXPECT_EQ(201, cy);
    std::string menu, windowClass, caption, face;
    WORD points;
    ASSERT_TRUE(reader.NameOrOrdinal(&menu) && reader.NameOrOrdinal(&windowClass) &&
                reader.NameOrOrdinal(&caption) && reader.Word(&points) &&
                reader.NameOrOrdinal(&face));
    EXPECT_EQ("", menu);
    EXPECT_EQ("", windowClass);
    EXPECT_EQ("Vellomar setup", caption);
    EXPECT_EQ(8, points);
    EXPECT_EQ("MS Sans Serif", face);

    ASSERT_EQ(kControlCount, (size_t)items);
    for (size_t i = 0; i < kControlCount; ++i) {
        const ControlRow& row = kControls[i];
        SCOPED_TRACE("control #" + std::to_string(i + 1) + " \"" + row.text + "\"");
        reader.AlignToDword();
        WORD id, extra;
        std::string itemClass, text;
        ASSERT_TRUE(reader.Dword(&style) && reader.Dword(&exStyle) && reader.Short(&x) &&
                    reader.Short(&y) && reader.Short(&cx) && reader.Short(&cy) &&
                    reader.Word(&id) && reader.NameOrOrdinal(&itemClass) &&
                    reader.NameOrOrdinal(&text) && reader.Word(&extra));
        EXPECT_EQ(row.style, style) << std::hex << "expected 0x" << row.style << ", got 0x" << style;
        EXPECT_EQ(0u, exStyle);
        EXPECT_EQ(row.id, id);
        EXPECT_EQ(row.x, x);
        EXPECT_EQ(row.y, y);
        EXPECT_EQ(row.cx, cx);
        EXPECT_EQ(row.cy, cy);
        EXPECT_EQ(row.text, text);
        EXPECT_EQ(0, extra);
        // Classes may be stored as names in any case, or as the predefined ordinals.
        std::string ordinal = row.className == std::string("Button")   ? "#128"
                              : row.className == std::string("Edit")   ? "#129"
                              : row.className == std::string("Static") ? "#130"
                                                                       : "";
        EXPECT_TRUE(lstrcmpiA(row.className, itemClass.c_str()) == 0 || itemClass == ordinal)
            << itemClass;
    }
}

// The dialog manager's own reading of the template: every control is made, of the class
// given, in template order, at the place its dialog units map to.
TEST_F(DialogTemplate, DialogManagerLaysOutEveryControl) {
    InitCommonControls();
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), (LPCDLGTEMPLATEA)data_, nullptr,
                                             IdleDialogProc, 0);
    ASSERT_TRUE(dialog != nullptr) << GetLastError();
    HWND child = GetWindow(dialog, GW_CHILD);
    for (size_t i = 0; i < kControlCount; ++i, child = GetWindow(child, GW_HWNDNEXT)) {
        const ControlRow& row = kControls[i];
        SCOPED_TRACE("control #" + std::to_string(i + 1) + " \"" + row.text + "\"");
        ASSERT_TRUE(child != nullptr);
        EXPECT_EQ(row.id, (WORD)GetDlgCtrlID(child));
        char className[64] = "";
        GetClassNameA(child, className, sizeof className);
        EXPECT_EQ(0, lstrcmpiA(row.className, className)) << className;
        // The dialog manager maps the position and the size each on its own.
        RECT place = {row.x, row.y, row.cx, row.cy};
        ASSERT_TRUE(MapDialogRect(dialog, &place));
        RECT actual;
        GetWindowRect(child, &actual);
        MapWindowPoints(nullptr, dialog, (POINT*)&actual, 2);
        EXPECT_EQ(place.left, actual.left);
        EXPECT_EQ(place.top, actual.top);
        EXPECT_EQ(place.right, actual.right - actual.left);
        EXPECT_EQ(place.bottom, actual.bottom - actual.top);
    }
    EXPECT_TRUE(child == nullptr) << "more controls than designed";
    RECT client;
    GetClientRect(dialog, &client);
    RECT units = {0, 0, 183, 201};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(units.right, client.right);
    EXPECT_EQ(units.bottom, client.bottom);
    DestroyWindow(dialog);
}

// Drawn with the template's own font, as on Windows: "MS Sans Serif" 8 at 96 DPI, whose
// dialog base units are 6 x 13 pixels, and every label's text within its control. With a
// substitute font (a prefix without Wine's fonts) the labels come out cut.
TEST_F(DialogTemplate, LabelsFitInTheTemplatesFont) {
    InitCommonControls();
    HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), (LPCDLGTEMPLATEA)data_, nullptr,
                                             IdleDialogProc, 0);
    ASSERT_TRUE(dialog != nullptr) << GetLastError();
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(dialog, WM_GETFONT, 0, 0));
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, sizeof face, face);
    EXPECT_STREQ("MS Sans Serif", face);
    RECT units = {0, 0, 4, 8};
    MapDialogRect(dialog, &units);
    EXPECT_EQ(6, units.right);
    EXPECT_EQ(13, units.bottom);

    HWND child = GetWindow(dialog, GW_CHILD);
    for (size_t i = 0; i < kControlCount && child; ++i, child = GetWindow(child, GW_HWNDNEXT)) {
        const ControlRow& row = kControls[i];
        if (row.className != std::string("Static")) continue;
        SCOPED_TRACE(std::string("label \"") + row.text + "\"");
        // DrawText leaves the mnemonic's ampersand out, as the label does.
        RECT text = {0, 0, 0, 0};
        DrawTextA(dc, row.text, -1, &text, DT_CALCRECT | DT_SINGLELINE);
        RECT control;
        GetClientRect(child, &control);
        EXPECT_LE(text.right, control.right);
        EXPECT_LE(text.bottom, control.bottom);
    }
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    DestroyWindow(dialog);
}

}  // namespace
