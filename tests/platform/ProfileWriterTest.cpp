// Writing the five keys the way the configuration dialog does, one at a time, into files
// that hold other lines the program must not disturb.
#include "platform/Platform.h"

#include "tests/platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The default comes back when the key or its section is absent, so a lost key cannot pass for an
// empty value.
std::string Read(const char* section, const char* key) {
    char out[50];
    GetPrivateProfileStringA(section, key, "(missing)", out, sizeof out, "vellomar.ini");
    return out;
}

// The order matters: a new file receives the keys in it, and the first test compares the whole
// text.
const char* const kDialogKeys[][2] = {
    {"Drive", "d"}, {"Delay", "250"}, {"Rows", "10000"}, {"Width", "60"}, {"Height", "70"},
};

void WriteDialogKeys() {
    for (const auto& key : kDialogKeys) {
        EXPECT_TRUE(WritePrivateProfileStringA("Vellomar", key[0], key[1], "vellomar.ini"));
    }
}

TEST(ProfileWriter, NewFileGetsSectionAndKeys) {
    ASSERT_TRUE(PutProfileFile("vellomar.ini", nullptr));
    WriteDialogKeys();
    std::string file;
    ASSERT_TRUE(GetProfileFile("vellomar.ini", &file));
    EXPECT_EQ("[Vellomar]\r\nDrive=d\r\nDelay=250\r\nRows=10000\r\nWidth=60\r\nHeight=70\r\n", file);
}

TEST(ProfileWriter, OtherLinesKeepTheirValues) {
    // [vellomar] differs from the written name in case alone and must still be matched. Delay,
    // Drive and Rows also stand in other sections, so a writer that looked for the key alone would
    // change the wrong line.
    std::string text =
        "; settings\r\n[Other]\r\nDelay=1\r\nDrive=Q\r\n[vellomar]\r\nWidth=50\r\nExtra=keep\r\n"
        "[Tail]\r\nRows=2\r\n";
    ASSERT_TRUE(PutProfileFile("vellomar.ini", &text));
    WriteDialogKeys();
    for (const auto& key : kDialogKeys) {
        SCOPED_TRACE(key[0]);
        EXPECT_EQ(key[1], Read("Vellomar", key[0]));
    }
    EXPECT_EQ("1", Read("Other", "Delay"));
    EXPECT_EQ("Q", Read("Other", "Drive"));
    EXPECT_EQ("keep", Read("Vellomar", "Extra"));
    EXPECT_EQ("2", Read("Tail", "Rows"));

    std::string file;
    ASSERT_TRUE(GetProfileFile("vellomar.ini", &file));
    EXPECT_EQ(0u, file.find("; settings\r\n[Other]\r\nDelay=1\r\nDrive=Q\r\n[vellomar]\r\n"));
    EXPECT_NE(std::string::npos, file.find("[Tail]\r\nRows=2\r\n"));
    // The old value must be replaced, not left beside a second Width line.
    EXPECT_EQ(std::string::npos, file.find("Width=50"));
}

}  // namespace
