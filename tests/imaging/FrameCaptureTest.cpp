/*
 * Saves small frames as 24-bit BMP files on a test drive and compares the bytes on disk with
 * headers built here plus the frame's own rows. The picture comes from CaptureFrame, SaveFrameBMP
 * writes it to the path TestFilePath returns, and TestReadFile fetches the result. Drive T is
 * reset before each test, so a file left by one cannot satisfy another.
 */
#include "core/FrameCapture.h"

#include "platform/testing/TestDrive.h"
#include "tests/imaging/CaptureFixture.h"
#include "tests/imaging/TestFilePath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lowest byte first: 70 in four bytes is 46 00 00 00. Bytes past the fourth are zero without
// shifting, since a shift by 32 or more is undefined.
void PutLE(std::string* out, unsigned value, int bytes) {
    for (int i = 0; i < bytes; i++) {
        out->push_back((char)(i < 4 ? (value >> (8 * i)) & 0xFF : 0));
    }
}

// The two headers, spelled out byte by byte rather than taken from the records.
std::string ExpectedHeaders(int width, int height, unsigned imageSize) {
    std::string h = "BM";
    PutLE(&h, 54 + imageSize, 4);
    PutLE(&h, 0, 4);
    PutLE(&h, 54, 4);
    PutLE(&h, 40, 4);
    PutLE(&h, (unsigned)width, 4);
    PutLE(&h, (unsigned)height, 4);
    PutLE(&h, 1, 2);
    PutLE(&h, 24, 2);
    PutLE(&h, 0, 4);
    PutLE(&h, imageSize, 4);
    PutLE(&h, 0, 16);
    return h;
}

class FrameCapture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TestDriveReset('T')); }
};

TEST_F(FrameCapture, FileIsHeadersAndTheRowsAsInMemory) {
    struct Case {
        int line;
        int width, height;
        // 54 header bytes plus rows padded to four bytes: for 5 x 2 a row is 15 bytes, stored as
        // 16, giving 54 + 32 = 86.
        size_t fileLength;
    } cases[] = {
        {__LINE__, 1, 1, 58},
        {__LINE__, 2, 2, 70},
        {__LINE__, 5, 2, 86},
        {__LINE__, 7, 3, 126},
        {__LINE__, 10, 1, 86},  // biWidth is 0x0A
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        std::string frame = CaptureFrame(c.width, c.height);
        std::string path = TestFilePath("T:\\frame.bmp");
        EXPECT_EQ(1, SaveFrameBMP((const BYTE*)frame.data(), c.width, c.height, path.c_str()));

        std::string file;
        ASSERT_TRUE(TestReadFile("T:\\frame.bmp", &file));
        EXPECT_EQ(c.fileLength, file.size());
        EXPECT_EQ(ExpectedHeaders(c.width, c.height, (unsigned)frame.size()), file.substr(0, 54));
        EXPECT_EQ(frame, file.substr(54));
    }
}

TEST_F(FrameCapture, LongerFileIsReplacedWhole) {
    // 500 bytes outlast the 58 of the new file, so a leftover tail would fail the comparison.
    ASSERT_TRUE(TestWriteFile("T:\\frame.bmp", std::string(500, 'x')));
    std::string frame = CaptureFrame(1, 1);
    std::string path = TestFilePath("T:\\frame.bmp");
    EXPECT_EQ(1, SaveFrameBMP((const BYTE*)frame.data(), 1, 1, path.c_str()));
    std::string file;
    ASSERT_TRUE(TestReadFile("T:\\frame.bmp", &file));
    EXPECT_EQ(ExpectedHeaders(1, 1, 4) + frame, file);
}

TEST_F(FrameCapture, NullBitsWriteNothing) {
    std::string path = TestFilePath("T:\\frame.bmp");
    // Null bits still return 1, so that result does not prove a file exists.
    EXPECT_EQ(1, SaveFrameBMP(nullptr, 2, 2, path.c_str()));
    EXPECT_FALSE(TestPathExists("T:\\frame.bmp"));
}

TEST_F(FrameCapture, MissingFolderGivesZero) {
    std::string frame = CaptureFrame(2, 2);
    std::string path = TestFilePath("T:\\missing\\frame.bmp");
    EXPECT_EQ(0, SaveFrameBMP((const BYTE*)frame.data(), 2, 2, path.c_str()));
    EXPECT_FALSE(TestPathExists("T:\\missing"));
}

}  // namespace
