// What only our own profile layer promises: lines it does not write stay byte for byte,
// and bare names live in one per-user folder that is made when first written.
#include "platform/native/NativeProfile.h"
#include "platform/native/NativeSmallFile.h"
#include "platform/testing/NativeTestHooks.h"
#include "platform/testing/TempFolder.h"

#include "tests/platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace {

TEST(NativeProfile, WriterChangesOnlyTheLinesOfItsKeys) {
    struct Case {
        int line;
        const char* key;
        const char* value;
        const char* before;
        const char* after;
    } cases[] = {
        {__LINE__, "width", "60",
         "; top\r\n[Other]\r\nWidth = 1\r\n\r\n[vellomar]\r\n; inner\r\n  Width = 50 ; old\r\nExtra=  keep  \r\n\r\n[Tail]\nx=1",
         "; top\r\n[Other]\r\nWidth = 1\r\n\r\n[vellomar]\r\n; inner\r\nWidth=60\r\nExtra=  keep  \r\n\r\n[Tail]\nx=1"},
        {__LINE__, "Drive", "d",
         "[Vellomar]\r\nWidth=50\r\n\r\n\r\n[Tail]\r\n",
         "[Vellomar]\r\nWidth=50\r\nDrive=d\r\n\r\n\r\n[Tail]\r\n"},
        {__LINE__, "Drive", "d", "[Vellomar]\nWidth=50", "[Vellomar]\nWidth=50\r\nDrive=d\r\n"},
        {__LINE__, "Drive", "d", "[Other]\nx=1", "[Other]\nx=1\r\n[Vellomar]\r\nDrive=d\r\n"},
        {__LINE__, "Drive", " d", "[Vellomar]\nDrive=c\n", "[Vellomar]\nDrive=d\n"},
        {__LINE__, "Drive", "", "[Vellomar]\nDrive=c\n", "[Vellomar]\nDrive=\n"},
        {__LINE__, "Rows", "4", "[Vellomar]\r\nRows=3\r\n[Vellomar]\r\nRows=9\r\n",
         "[Vellomar]\r\nRows=4\r\n[Vellomar]\r\nRows=9\r\n"},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        std::string before = c.before;
        ASSERT_TRUE(PutProfileFile("vellomar.ini", &before));
        EXPECT_TRUE(WritePrivateProfileStringA("Vellomar", c.key, c.value, "vellomar.ini"));
        std::string after;
        ASSERT_TRUE(GetProfileFile("vellomar.ini", &after));
        EXPECT_EQ(c.after, after);
    }
}

// A settings file is read whole, and only up to 64 KiB: a longer one reads as no file
// (so that a huge file or a device in its place fills no memory) and is not written.
TEST(NativeProfile, FilesAreReadUpTo64KiB) {
    struct Case {
        int line;
        size_t size;  // of the whole file, its key at the end
        UINT rows;
        BOOL written;
    } cases[] = {
        {__LINE__, NativeSmallFileLimit, 9, TRUE},
        {__LINE__, NativeSmallFileLimit + 1, 7, FALSE},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        std::string key = "Rows=9\n";
        std::string bytes = "[Vellomar]\n" + std::string(c.size - 12 - key.size(), ';') + "\n" + key;
        ASSERT_EQ(c.size, bytes.size());
        ASSERT_TRUE(PutProfileFile("vellomar.ini", &bytes));
        EXPECT_EQ(c.rows, GetPrivateProfileIntA("Vellomar", "Rows", 7, "vellomar.ini"));
        EXPECT_EQ(c.written, WritePrivateProfileStringA("Vellomar", "Delay", "10", "vellomar.ini"));
    }
}

// While held, a file is read once for all its keys; a write through the profile
// functions, or the end of the hold, makes the next key read it again.
TEST(NativeProfile, AHeldFileIsReadOnce) {
    std::string bytes = "[Vellomar]\nRows=3\nDelay=40\n";
    ASSERT_TRUE(PutProfileFile("vellomar.ini", &bytes));
    NativeHoldProfiles(true);
    EXPECT_EQ(3u, GetPrivateProfileIntA("Vellomar", "Rows", 7, "vellomar.ini"));
    std::string changed = "[Vellomar]\nRows=5\nDelay=50\n";
    ASSERT_TRUE(PutProfileFile("vellomar.ini", &changed));
    EXPECT_EQ(40u, GetPrivateProfileIntA("Vellomar", "Delay", 7, "vellomar.ini"));
    EXPECT_TRUE(WritePrivateProfileStringA("Vellomar", "Width", "20", "vellomar.ini"));
    EXPECT_EQ(5u, GetPrivateProfileIntA("Vellomar", "Rows", 7, "vellomar.ini"));
    EXPECT_EQ(20u, GetPrivateProfileIntA("Vellomar", "Width", 7, "vellomar.ini"));
    NativeHoldProfiles(false);
    std::string again = "[Vellomar]\nRows=6\n";
    ASSERT_TRUE(PutProfileFile("vellomar.ini", &again));
    EXPECT_EQ(6u, GetPrivateProfileIntA("Vellomar", "Rows", 7, "vellomar.ini"));
}

TEST(NativeProfile, BareNamesLiveInOnePerUserFolder) {
    const std::string home = MakeTempFolder("home");
    ASSERT_FALSE(home.empty());
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    std::string oldConfig = getenv("XDG_CONFIG_HOME") ? getenv("XDG_CONFIG_HOME") : "";
    bool hadConfig = getenv("XDG_CONFIG_HOME") != nullptr;

    struct Case {
        int line;
        const char* config;  // XDG_CONFIG_HOME below the home folder, or null for none
        const char* folder;  // expected folder below the home folder
    } cases[] = {
        {__LINE__, "/cfg", "/cfg/vellomar"},
        {__LINE__, nullptr, "/.config/vellomar"},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        setenv("HOME", home.c_str(), 1);
        if (c.config) {
            setenv("XDG_CONFIG_HOME", (home + c.config).c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        NativeSetSettingsFolder(nullptr);
        std::string folder = home + c.folder;
        EXPECT_EQ(folder, NativeSettingsFolder());

        EXPECT_EQ(7u, GetPrivateProfileIntA("Vellomar", "Rows", 7, "vellomar.ini"));
        EXPECT_TRUE(WritePrivateProfileStringA("Vellomar", "Rows", "4", "vellomar.ini"));
        EXPECT_EQ(4u, GetPrivateProfileIntA("Vellomar", "Rows", 7, "vellomar.ini"));
        FILE* file = fopen((folder + "/vellomar.ini").c_str(), "rb");
        EXPECT_NE(nullptr, file);
        if (file) {
            fclose(file);
        }
    }

    setenv("HOME", oldHome.c_str(), 1);
    if (hadConfig) {
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    NativeSetSettingsFolder(nullptr);
    EXPECT_TRUE(RemoveTempFolder(home));
}

}  // namespace
