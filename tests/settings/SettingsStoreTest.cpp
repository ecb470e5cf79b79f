/*
 * Checks what the settings loader makes of the text in vellomar.ini: defaults for missing or empty
 * keys, values held to their ranges, odd numbers and the platform's own file format. A table row
 * puts its text in place, loads it and compares the five values. Two further tests check that
 * loading leaves an existing file as it was and creates none where there was none. The tests share
 * one profile file, so each first puts it into the state it needs.
 */
#include "core/SettingsStore.h"

#include "tests/platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

// Table rows fill this by position: {100, 3, 'D', 50, 60} is delay 100, 3 rows, drive D, width 50
// and height 60. Reordering the fields would change what the rows expect.
struct Loaded {
    int delay, rows;
    char drive;
    int width, height;
};

// Locates and reads the settings anew on each call, keeping nothing itself, so a row gets the text
// just put in place.
Loaded Load() {
    // Instance 0: the test program's own string table.
    SaverSettings s = LoadSaverSettings(LoadSettingsFile(nullptr));
    return {s.Delay, s.Rows, s.Drive, s.Width, s.Height};
}

// Null means no file at all, while "" is a file with nothing in it; both must give the defaults.
const char* const kNoFile = nullptr;

// The file text for the section; "Delay=100" etc. as the base of most rows.
std::string Section(const std::string& lines) {
    return "[Vellomar]\r\n" + lines;
}
// Each value differs from its default (5, 1, C, 80, 100), so a key that was not read would show.
const std::string kBase = "Delay=100\r\nRows=3\r\nDrive=D\r\nWidth=50\r\nHeight=60\r\n";

// Rows expect Delay within 5 to 30000, Rows within 1 to 2147483647, Width and Height within 1 to
// 100. Text that is no number ends at the lower limit, not the default: Width=wide gives 1, an
// empty Width gives 80. Rows=4294967306 would wrap to 10 in 32 bits, so expecting 2147483647
// proves that no wrapping happens.
TEST(SettingsStore, FileContentsToValues) {
    struct Case {
        int line;
        const char* file;  // null: no file
        Loaded want;
    } cases[] = {
        {__LINE__, kNoFile, {5, 1, 'C', 80, 100}},
        {__LINE__, "", {5, 1, 'C', 80, 100}},
        {__LINE__, "[Other]\r\nDelay=100\r\nRows=3\r\nDrive=D\r\n", {5, 1, 'C', 80, 100}},
        {__LINE__, "[Vellomar]\r\n", {5, 1, 'C', 80, 100}},
        {__LINE__, "[Vellomar]\r\nDelay=100\r\nRows=3\r\nDrive=D\r\nWidth=50\r\nHeight=60\r\n",
         {100, 3, 'D', 50, 60}},

        // each key missing
        {__LINE__, "[Vellomar]\r\nRows=3\r\nDrive=D\r\nWidth=50\r\nHeight=60\r\n", {5, 3, 'D', 50, 60}},
        {__LINE__, "[Vellomar]\r\nDelay=100\r\nDrive=D\r\nWidth=50\r\nHeight=60\r\n", {100, 1, 'D', 50, 60}},
        {__LINE__, "[Vellomar]\r\nDelay=100\r\nRows=3\r\nWidth=50\r\nHeight=60\r\n", {100, 3, 'C', 50, 60}},
        {__LINE__, "[Vellomar]\r\nDelay=100\r\nRows=3\r\nDrive=D\r\nHeight=60\r\n", {100, 3, 'D', 80, 60}},
        {__LINE__, "[Vellomar]\r\nDelay=100\r\nRows=3\r\nDrive=D\r\nWidth=50\r\n", {100, 3, 'D', 50, 100}},

        // limits
        {__LINE__, "[Vellomar]\r\nDelay=4\r\nRows=0\r\nWidth=0\r\nHeight=0\r\n", {5, 1, 'C', 1, 1}},
        {__LINE__, "[Vellomar]\r\nDelay=5\r\nRows=1\r\nWidth=1\r\nHeight=1\r\n", {5, 1, 'C', 1, 1}},
        {__LINE__, "[Vellomar]\r\nDelay=30000\r\nRows=10000\r\nWidth=100\r\nHeight=100\r\n",
         {30000, 10000, 'C', 100, 100}},
        {__LINE__, "[Vellomar]\r\nDelay=30001\r\nRows=2147483647\r\nWidth=101\r\nHeight=150\r\n",
         {30000, 2147483647, 'C', 100, 100}},

        // negative numbers, text that is no number, numbers followed by text
        {__LINE__, "[Vellomar]\r\nDelay=-5\r\nRows=-1\r\nWidth=-1\r\nHeight=-100\r\n", {5, 1, 'C', 1, 1}},
        {__LINE__, "[Vellomar]\r\nDelay=abc\r\nRows=x\r\nWidth=wide\r\nHeight=- 5\r\n", {5, 1, 'C', 1, 1}},
        {__LINE__, "[Vellomar]\r\nDelay=12abc\r\nRows=7 rows\r\nWidth=50%\r\nHeight=60.9\r\n",
         {12, 7, 'C', 50, 60}},
        {__LINE__, "[Vellomar]\r\nDelay=+250\r\nRows=0x10\r\n", {250, 16, 'C', 80, 100}},

        // a number beyond the int range (where the platform's own reading wraps around
        // in 32 bits) is beyond the setting's range on the same side
        {__LINE__, "[Vellomar]\r\nDelay=4294967296\r\nRows=4294967306\r\nWidth=4294967295\r\n",
         {30000, 2147483647, 'C', 100, 100}},
        {__LINE__, "[Vellomar]\r\nDelay=99999999999999999999\r\nRows=2147483648\r\n",
         {30000, 2147483647, 'C', 80, 100}},
        {__LINE__, "[Vellomar]\r\nWidth=1000000000000000000000\r\nHeight=-1000000000000000000000\r\n",
         {5, 1, 'C', 100, 1}},
        {__LINE__, "[Vellomar]\r\nDelay=0x7fffffff\r\nRows=0xffffffffffff\r\nWidth=-0x80000001\r\n",
         {30000, 2147483647, 'C', 1, 100}},
        {__LINE__, "[Vellomar]\r\nRows=0000000000000000000000000000009\r\nWidth=0b110010\r\nHeight=0o12\r\n",
         {5, 9, 'C', 50, 10}},

        // an empty value reads as the default, an empty Drive too: it names no drive
        {__LINE__, "[Vellomar]\r\nDelay=\r\nRows=\r\nDrive=\r\nWidth=\r\nHeight=\r\n", {5, 1, 'C', 80, 100}},
        {__LINE__, "[Vellomar]\r\nDrive= \r\nDelay=9\r\n", {9, 1, 'C', 80, 100}},
        {__LINE__, "[Vellomar]\r\nDrive=e:\\\r\n", {5, 1, 'e', 80, 100}},
        {__LINE__, "[Vellomar]\r\nDrive=XYZabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQ\r\n",
         {5, 1, 'X', 80, 100}},

        // the platform's format: case, blanks, quotes, line breaks, other lines
        {__LINE__, "[vellomar]\r\ndelay = 250\r\n ROWS=4\r\ndrive = \"d\"\r\nWidth\t=\t'70'\r\n",
         {250, 4, 'd', 70, 100}},
        {__LINE__, "[Vellomar]\nDelay=250\nRows=4\n[Other]\nWidth=70\n", {250, 4, 'C', 80, 100}},
        {__LINE__, "; settings\r\n[Other]\r\nRows=9\r\n\r\n[Vellomar]\r\n; Delay=9\r\nHeight=70",
         {5, 1, 'C', 80, 70}},
        {__LINE__, "[Vellomar]\r\nDelay=100\r\nDelay=200\r\n", {100, 1, 'C', 80, 100}},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        // A std::string must not be built from null, so "" fills in here; the null pointer passed
        // below is what asks for no file.
        std::string text = c.file ? c.file : "";
        ASSERT_TRUE(PutProfileFile("vellomar.ini", c.file ? &text : nullptr));
        Loaded got = Load();
        // EXPECT rather than ASSERT, so one run reports every wrong value of a row and goes on to
        // the next.
        EXPECT_EQ(c.want.delay, got.delay);
        EXPECT_EQ(c.want.rows, got.rows);
        EXPECT_EQ(c.want.drive, got.drive);
        EXPECT_EQ(c.want.width, got.width);
        EXPECT_EQ(c.want.height, got.height);
    }
}

TEST(SettingsStore, ReadingTwiceGivesTheSameAndChangesNothing) {
    std::string text = Section(kBase);
    ASSERT_TRUE(PutProfileFile("vellomar.ini", &text));
    // The second pass would show a first load that had altered the file or the result.
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass);
        Loaded got = Load();
        SettingsFile file = LoadSettingsFile(nullptr);
        EXPECT_EQ(100, got.delay);
        EXPECT_EQ(3, got.rows);
        EXPECT_EQ('D', got.drive);
        EXPECT_EQ(50, got.width);
        EXPECT_EQ(60, got.height);
        EXPECT_STREQ("Vellomar", file.section);
        EXPECT_STREQ("vellomar.ini", file.fileName);
    }
    std::string after;
    ASSERT_TRUE(GetProfileFile("vellomar.ini", &after));
    // Compares the whole text, so even reordered keys or changed line breaks would fail.
    EXPECT_EQ(text, after);
}

TEST(SettingsStore, MissingFileIsNotCreated) {
    ASSERT_TRUE(PutProfileFile("vellomar.ini", nullptr));
    // The values don't matter here, only whether loading leaves a file behind.
    Load();
    std::string after;
    EXPECT_FALSE(GetProfileFile("vellomar.ini", &after));
}

}  // namespace
