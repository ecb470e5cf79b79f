// The drive stream on real trees of a test drive. The expected stream is the files'
// bytes in the platform's listing order, over and over.
#include "platform/Platform.h"
#include "platform/testing/TestDrive.h"
#include "core/DriveStream.h"
#include "core/FileCursor.h"
#include "tests/stream/WalkOracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One pass over drive T: as the stream must give it.
std::string PassBytes() {
    std::string pass;
    for (const std::string& path : FilesOf(ListingOrder("T:"))) {
        std::string bytes;
        if (TestReadFile(path.c_str(), &bytes)) {
            pass += bytes;
        }
    }
    return pass;
}

std::string Cycle(const std::string& pass, size_t start, size_t length) {
    std::string bytes;
    for (size_t i = 0; i < length; i++) {
        bytes += pass[(start + i) % pass.size()];
    }
    return bytes;
}

std::string Read(DriveStream* stream, int length, int expectedResult = 1) {
    std::string bytes(length, '\xee');
    EXPECT_EQ(expectedResult, DriveStreamRead(stream, &bytes[0], length));
    return bytes;
}

}  // namespace

TEST(Stream, FilesBackToBackOverAndOver) {
    // f1 of 5 bytes, f2 empty, f3 of 3 bytes, in whatever order the drive lists them.
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(TestWriteFile("T:\\f1", "ABCDE"));
    ASSERT_TRUE(TestWriteFile("T:\\f2", ""));
    ASSERT_TRUE(TestWriteFile("T:\\f3", "xyz"));
    std::string pass = PassBytes();
    ASSERT_EQ(8u, pass.size());
    DriveStream* stream = DriveStreamCreate('T');
    ASSERT_NE(nullptr, stream);
    for (size_t offset = 0; offset < 24; offset += 4) {
        EXPECT_EQ(Cycle(pass, offset, 4), Read(stream, 4)) << "offset " << offset;
    }
    // One request larger than the whole drive goes round it as often as needed.
    EXPECT_EQ(Cycle(pass, 24, 29), Read(stream, 29));
    EXPECT_EQ(nullptr, DriveStreamDestroy(stream));
}

TEST(Stream, NewPassFollowsAWalkThatEndsWithoutAFile) {
    // Trees whose walk can end in directories without files or in an empty file.
    struct Case {
        int line;
        std::vector<std::string> directories;
        std::vector<std::pair<std::string, std::string>> files;
    } cases[] = {
        {__LINE__, {"T:\\z"}, {{"T:\\a", "12345"}, {"T:\\b", "678"}}},
        {__LINE__, {"T:\\d", "T:\\d\\e", "T:\\d\\e\\f"}, {{"T:\\d\\x", "hello"}}},
        {__LINE__, {"T:\\d"}, {{"T:\\d\\1", "one"}, {"T:\\d\\2", ""}, {"T:\\3", "three!"}}},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        ASSERT_TRUE(TestDriveReset('T'));
        for (const std::string& directory : c.directories) {
            ASSERT_TRUE(TestMakeDir(directory.c_str()));
        }
        for (const auto& file : c.files) {
            ASSERT_TRUE(TestWriteFile(file.first.c_str(), file.second));
        }
        std::string pass = PassBytes();
        DriveStream* stream = DriveStreamCreate('T');
        ASSERT_NE(nullptr, stream);
        size_t offset = 0;
        for (int length : {3, 1, 7, 2, 11}) {
            EXPECT_EQ(Cycle(pass, offset, length), Read(stream, length)) << "offset " << offset;
            offset += length;
        }
        DriveStreamDestroy(stream);
    }
}

TEST(Stream, ZeroLengthRequestReadsNothing) {
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(TestWriteFile("T:\\f", "abc"));
    DriveStream* stream = DriveStreamCreate('t');  // lower case serves like upper case
    ASSERT_NE(nullptr, stream);
    char byte = 'q';
    EXPECT_EQ(1, DriveStreamRead(stream, &byte, 0));
    EXPECT_EQ(1, DriveStreamRead(stream, nullptr, 0));
    EXPECT_EQ('q', byte);
    EXPECT_EQ("abcab", Read(stream, 5));
    DriveStreamDestroy(stream);
}

TEST(Stream, FileChangedAfterItWasOpened) {
    // Two files of 10 bytes; the first of the walk is open once the stream exists.
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(TestWriteFile("T:\\a", "0123456789"));
    ASSERT_TRUE(TestWriteFile("T:\\b", "ABCDEFGHIJ"));
    std::vector<std::string> files = FilesOf(ListingOrder("T:"));
    ASSERT_EQ(2u, files.size());
    std::string second;
    ASSERT_TRUE(TestReadFile(files[1].c_str(), &second));

    // Shorter than measured: the short read counts nothing, the next file follows.
    DriveStream* stream = DriveStreamCreate('T');
    ASSERT_NE(nullptr, stream);
    std::string first;
    ASSERT_TRUE(TestReadFile(files[0].c_str(), &first));
    EXPECT_EQ(first.substr(0, 4), Read(stream, 4));
    EXPECT_TRUE(TestWriteFile(files[0].c_str(), first.substr(0, 6)));
    EXPECT_EQ(second.substr(0, 8), Read(stream, 8));
    DriveStreamDestroy(stream);

    // Longer than measured: only the measured bytes come.
    ASSERT_TRUE(TestWriteFile(files[0].c_str(), first));
    stream = DriveStreamCreate('T');
    ASSERT_NE(nullptr, stream);
    EXPECT_TRUE(TestWriteFile(files[0].c_str(), first + "grown"));
    EXPECT_EQ(first + second.substr(0, 3), Read(stream, 13));
    DriveStreamDestroy(stream);
}

TEST(Stream, FileChangedBetweenItsListingAndItsOpen) {
    // The cursor's walker lists the root's first entry as it is made; the file then
    // changes before the cursor opens it. Only the open file's size counts, except that
    // a file listed empty is passed over unopened (the next pass reads what it holds).
    struct Case {
        int line;
        const char* listed;
        const char* opened;
        int result;
        LONG size;
    } cases[] = {
        {__LINE__, "abc", "abcdefgh", 1, 8},
        {__LINE__, "abcdefgh", "abc", 1, 3},
        {__LINE__, "abcde", "", 0, 0},
        {__LINE__, "", "grown", 0, 0},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        ASSERT_TRUE(TestDriveReset('T'));
        ASSERT_TRUE(TestWriteFile("T:\\only", c.listed));
        FileCursor* cursor = CursorCreate('T');
        ASSERT_NE(nullptr, cursor);
        ASSERT_TRUE(TestWriteFile("T:\\only", c.opened));
        LONG size = -1;
        EXPECT_EQ(c.result, CursorNextFile(cursor, &size));
        if (c.result > 0) {
            EXPECT_EQ(c.size, size);
            std::string bytes(16, '\xee');
            EXPECT_EQ(c.size, CursorRead(cursor, &bytes[0], 16));
            EXPECT_EQ(std::string(c.opened), bytes.substr(0, (size_t)c.size));
        }
        CursorDestroy(cursor);
    }
}

TEST(Stream, LongPathsAreRead) {
    // Paths of 128 characters and more, which OpenFile cannot take.
    ASSERT_TRUE(TestDriveReset('T'));
    std::string directory = "T:\\" + std::string(60, 'd');
    ASSERT_TRUE(TestMakeDir(directory.c_str()));
    directory += "\\" + std::string(60, 'e');
    ASSERT_TRUE(TestMakeDir(directory.c_str()));
    std::string path = directory + "\\" + std::string(40, 'f');
    ASSERT_GT(path.size(), 160u);
    ASSERT_TRUE(TestWriteFile(path.c_str(), "long way down"));
    DriveStream* stream = DriveStreamCreate('T');
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ("long way downlong", Read(stream, 17));
    DriveStreamDestroy(stream);
}

TEST(Stream, FilesTooLargeForTheirSizeCountAsEmpty) {
    // Sparse files of 2^31, 2^32 + 3,000 and 2^33 bytes between two small ones. The low
    // 32 bits of their sizes are negative, 3,000 and 0: none of their bytes may come.
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(TestWriteFile("T:\\a", "small"));
    const std::string head(3000, '#');
    ASSERT_TRUE(TestMakeSparseFile("T:\\big31", 1ull << 31, head));
    ASSERT_TRUE(TestMakeSparseFile("T:\\big32", (1ull << 32) + 3000, head));
    ASSERT_TRUE(TestMakeSparseFile("T:\\big33", 1ull << 33, head));
    ASSERT_TRUE(TestWriteFile("T:\\z", "end"));
    std::string pass;
    for (const std::string& path : FilesOf(ListingOrder("T:"))) {
        std::string bytes;
        if (path.find("big") == std::string::npos && TestReadFile(path.c_str(), &bytes)) {
            pass += bytes;
        }
    }
    ASSERT_EQ(8u, pass.size());
    DriveStream* stream = DriveStreamCreate('T');
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(Cycle(pass, 0, 4000), Read(stream, 4000));
    DriveStreamDestroy(stream);
}

TEST(Stream, DriveWithoutReadableBytesGivesNoStream) {
    ASSERT_TRUE(TestDriveReset('T'));
    EXPECT_EQ(nullptr, DriveStreamCreate('T'));  // empty root
    ASSERT_TRUE(TestMakeDir("T:\\d"));
    ASSERT_TRUE(TestWriteFile("T:\\e", ""));
    ASSERT_TRUE(TestWriteFile("T:\\d\\e", ""));
    EXPECT_EQ(nullptr, DriveStreamCreate('T'));  // only empty files
    EXPECT_EQ(nullptr, DriveStreamCreate('Q'));  // no such drive
}

TEST(Stream, NullStreamDoesNothing) {
    char byte = 'q';
    EXPECT_EQ(0, DriveStreamRead(nullptr, &byte, 1));
    EXPECT_EQ('q', byte);
    EXPECT_EQ(nullptr, DriveStreamDestroy(nullptr));
    EXPECT_EQ(0, DriveStreamOpen(nullptr));
    DriveStreamClose(nullptr);
}
