// The module as a file: icon group 100 as the saver window class shows it, the version
// block and the manifest, read from VELLOMAR.SCR beside this test loaded as data only;
// and the two procedures it exports.
#include "platform/Platform.h"
#include "tests/support/SaverDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Module {
    HMODULE handle = LoadLibraryExA(SaverModulePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ~Module() {
        if (handle) FreeLibrary(handle);
    }
};

TEST(Resources, IconGroup100IsOne32x32ImageOf16Colours) {
    Module module;
    ASSERT_TRUE(module.handle != nullptr);
    HRSRC group = FindResourceA(module.handle, MAKEINTRESOURCEA(100), (LPCSTR)RT_GROUP_ICON);
    ASSERT_TRUE(group != nullptr);
    // The group directory: reserved, type 1, count, then 14-byte entries.
    const BYTE* directory = (const BYTE*)LockResource(LoadResource(module.handle, group));
    ASSERT_TRUE(directory != nullptr);
    ASSERT_GE(SizeofResource(module.handle, group), 6u + 14u);
    EXPECT_EQ(1, directory[2] | directory[3] << 8);
    EXPECT_EQ(1, directory[4] | directory[5] << 8);
    const BYTE* entry = directory + 6;
    EXPECT_EQ(32, entry[0]);
    EXPECT_EQ(32, entry[1]);
    EXPECT_EQ(16, entry[2]);
    EXPECT_EQ(4, entry[6] | entry[7] << 8);  // bits per pixel
    WORD imageId = (WORD)(entry[12] | entry[13] << 8);

    // The image itself, drawn: every row one colour, the rows not all alike.
    HRSRC imageResource = FindResourceA(module.handle, MAKEINTRESOURCEA(imageId), (LPCSTR)RT_ICON);
    ASSERT_TRUE(imageResource != nullptr);
    HICON icon = CreateIconFromResourceEx(
        (PBYTE)LockResource(LoadResource(module.handle, imageResource)),
        SizeofResource(module.handle, imageResource), TRUE, 0x00030000, 32, 32, 0);
    ASSERT_TRUE(icon != nullptr);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 32;
    info.bmiHeader.biHeight = -32;  // top-down, so row 0 is the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bitmap != nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    DrawIconEx(memory, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    GdiFlush();
    const DWORD* pixels = (const DWORD*)bits;
    int distinctRows = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 1; x < 32; ++x) {
            ASSERT_EQ(pixels[y * 32], pixels[y * 32 + x]) << "row " << y << " column " << x;
        }
        if (y > 0 && pixels[y * 32] != pixels[(y - 1) * 32]) {
            ++distinctRows;
        }
    }
    EXPECT_GE(distinctRows, 7) << "expected horizontal stripes of several colours";
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    DestroyIcon(icon);
}

TEST(Resources, VersionBlockNamesTheProduct) {
    std::string path = SaverModulePath();
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", (void**)&fixed, &length));
    EXPECT_EQ(0x00010000u, fixed->dwFileVersionMS);
    EXPECT_EQ(0u, fixed->dwFileVersionLS);

    struct Case {
        int line;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {__LINE__, "ProductName", "Vellomar"},
        {__LINE__, "ProductVersion", "1.0.0"},
        {__LINE__, "FileVersion", "1.0.0"},
        {__LINE__, "OriginalFilename", "VELLOMAR.SCR"},
        // Which processor the module is for: that of this test, built in the same tree.
        {__LINE__, "FileDescription",
         sizeof(void*) == 8 ? "Vellomar screen saver for 64-bit Windows (x64)"
                            : "Vellomar screen saver for 32-bit Windows (x86)"},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, testing::Message() << c.name);
        std::string key = std::string("\\StringFileInfo\\040904E4\\") + c.name;
        char* value = nullptr;
        ASSERT_TRUE(VerQueryValueA(block.data(), key.c_str(), (void**)&value, &length));
        EXPECT_STREQ(c.value, value);
    }
}

}  // namespace

namespace {

TEST(Resources, ManifestAsksForWhatThePcsOfUsersNeed) {
    Module module;
    ASSERT_TRUE(module.handle != nullptr);
    // The manifest the loader reads for a program: type 24, id 1.
    HRSRC found = FindResourceA(module.handle, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_TRUE(found != nullptr);
    const char* text = (const char*)LockResource(LoadResource(module.handle, found));
    ASSERT_TRUE(text != nullptr);
    std::string manifest(text, SizeofResource(module.handle, found));
    // What the loader reads: the comments explain, they ask for nothing.
    for (size_t start; (start = manifest.find("<!--")) != std::string::npos;) {
        size_t end = manifest.find("-->", start);
        ASSERT_NE(std::string::npos, end);
        manifest.erase(start, end + 3 - start);
    }
    struct Case {
        int line;
        const char* needle;
        bool present;
    };
    const Case cases[] = {
        {__LINE__, "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>", true},
        {__LINE__, "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true</longPathAware>", true},
        {__LINE__, "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>", true},
        {__LINE__, "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2", true},
        {__LINE__, "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", true},
        {__LINE__, "publicKeyToken=\"6595b64144ccf1df\"", true},
        {__LINE__, "<supportedOS Id=\"{e2011457-1546-43c5-a5fe-008deee3d3f0}\"/>", true},  // Vista
        {__LINE__, "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>", true},  // 7
        {__LINE__, "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>", true},  // 8
        {__LINE__, "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>", true},  // 8.1
        {__LINE__, "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>", true},  // 10, 11
        // An execution level would turn file virtualization off, and with it a standard
        // user's writes of vellomar.ini in the Windows folder.
        {__LINE__, "trustInfo", false},
        {__LINE__, "requestedExecutionLevel", false},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        EXPECT_EQ(c.present, manifest.find(c.needle) != std::string::npos) << c.needle;
    }
}

}  // namespace

namespace {

TEST(Module, ExportsItsProceduresUndecorated) {
    // Mapped as an image but not started: its imports are left unresolved.
    HMODULE image = LoadLibraryExA(SaverModulePath().c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_TRUE(image != nullptr);
    for (const char* name : {"ScreenSaverProc", "ScreenSaverConfigureDialog"}) {
        EXPECT_TRUE(GetProcAddress(image, name) != nullptr) << name;
    }
    EXPECT_TRUE(GetProcAddress(image, "ScreenSaverProc@16") == nullptr) << "a stdcall-decorated name";
    FreeLibrary(image);
}

}  // namespace
