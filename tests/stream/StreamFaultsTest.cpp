// The stream against failed opens, short and failed reads, listing failures, failed
// allocations and a drive that goes away, made with the native layer's hooks.
#include "platform/Platform.h"
#include "platform/testing/NativeTestHooks.h"
#include "platform/testing/TestDrive.h"
#include "core/DriveStream.h"
#include "tests/stream/WalkOracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StreamFaults : public ::testing::Test {
protected:
    void SetUp() override {
        NativeResetFaults();
        ASSERT_TRUE(TestDriveReset('T'));
        // Three files in a subdirectory and one at the root; names end in distinct letters.
        ASSERT_TRUE(TestMakeDir("T:\\d"));
        ASSERT_TRUE(TestWriteFile("T:\\d\\a", "aaaa"));
        ASSERT_TRUE(TestWriteFile("T:\\d\\b", "bbbbbb"));
        ASSERT_TRUE(TestWriteFile("T:\\d\\c", "cc"));
        ASSERT_TRUE(TestWriteFile("T:\\e", "eeeee"));
        files = FilesOf(ListingOrder("T:"));
        ASSERT_EQ(4u, files.size());
    }
    void TearDown() override {
        NativeResetFaults();
        EXPECT_EQ(0, NativeOpenListings());
        EXPECT_EQ(0, NativeOpenFiles());
    }
    // One pass as the stream must give it when the file named by `skipped` gives nothing.
    std::string PassWithout(const std::string& skipped) {
        std::string pass;
        for (const std::string& path : files) {
            std::string bytes;
            if (path != skipped && TestReadFile(path.c_str(), &bytes)) {
                pass += bytes;
            }
        }
        return pass;
    }
    std::vector<std::string> files;
};

std::string Read(DriveStream* stream, int length, int expectedResult = 1) {
    std::string bytes(length, '\xee');
    EXPECT_EQ(expectedResult, DriveStreamRead(stream, &bytes[0], length));
    return bytes;
}

}  // namespace

TEST_F(StreamFaults, FileThatGivesNothingIsPassedOver) {
    // Each file in turn fails to open, fails every read, or gives reads of 1 byte. One
    // request for three passes: the victim's read asks for at least 2 bytes (its whole
    // size, or what the call still needs, at least the smallest file after it).
    for (size_t victim = 0; victim < files.size(); victim++) {
        std::string suffix = files[victim].substr(files[victim].size() - 2);
        struct Case {
            int line;
            void (*arm)(const char*);
        } cases[] = {
            {__LINE__, [](const char* s) { NativeFailOpen(s, ERROR_SHARING_VIOLATION); }},
            {__LINE__, [](const char* s) { NativeLimitRead(s, -1); }},
            {__LINE__, [](const char* s) { NativeLimitRead(s, 1); }},
        };
        for (const Case& c : cases) {
            const testing::ScopedTrace row(__FILE__, c.line, files[victim]);
            NativeResetFaults();
            c.arm(suffix.c_str());
            std::string pass = PassWithout(files[victim]);
            DriveStream* stream = DriveStreamCreate('T');
            ASSERT_NE(nullptr, stream);
            EXPECT_EQ(pass + pass + pass, Read(stream, 3 * (int)pass.size()));
            DriveStreamDestroy(stream);
        }
    }
}

TEST_F(StreamFaults, ShortReadsServeRequestsThatFitThem) {
    // Reads of at most 2 bytes: requests of 2 bytes get every byte of every file.
    NativeLimitRead(nullptr, 2);
    std::string pass = PassWithout("");
    DriveStream* stream = DriveStreamCreate('T');
    ASSERT_NE(nullptr, stream);
    std::string got;
    for (size_t i = 0; i < pass.size(); i += 2) {
        got += Read(stream, 2);
    }
    EXPECT_EQ(pass + pass.substr(0, got.size() - pass.size()), got);
    DriveStreamDestroy(stream);
}

TEST_F(StreamFaults, DriveThatNeverGivesAFullReadFails) {
    for (LONG limit : {-1, 0, 1}) {
        SCOPED_TRACE(limit);
        NativeLimitRead(nullptr, limit);
        DriveStream* stream = DriveStreamCreate('T');
        ASSERT_NE(nullptr, stream);
        Read(stream, 100, -1);
        DriveStreamDestroy(stream);
    }
}

TEST_F(StreamFaults, ListingFailureFailsTheRead) {
    // The subdirectory's listing fails after ".", ".." and one file.
    NativeFailListing("\\d", 3, ERROR_READ_FAULT);
    DriveStream* stream = DriveStreamCreate('T');
    if (files[0] == "T:\\e") {
        ASSERT_NE(nullptr, stream);
        Read(stream, 100, -1);
    } else {
        // The failure comes while moving on past the first file, which is then not opened.
        EXPECT_EQ(nullptr, stream);
    }
    DriveStreamDestroy(stream);
    NativeFailListing("T:", 0, ERROR_READ_FAULT);
    EXPECT_EQ(nullptr, DriveStreamCreate('T'));
}

TEST_F(StreamFaults, FailedAllocationsGiveNoStream) {
    // The stream record, its cursor and the cursor's walker, in that order.
    for (int successes = 0; successes < 3; successes++) {
        SCOPED_TRACE(successes);
        NativeFailHeapAllocsAfter(successes, 1);
        EXPECT_EQ(nullptr, DriveStreamCreate('T'));
    }
    NativeResetFaults();
    DriveStream* stream = DriveStreamCreate('T');
    EXPECT_NE(nullptr, stream);
    DriveStreamDestroy(stream);
}

TEST_F(StreamFaults, PassThatCannotRestartFailsTheRead) {
    struct Case {
        int line;
        void (*spoil)();
    } cases[] = {
        {__LINE__, [] { NativeFailHeapAllocs(1); }},
        {__LINE__, [] { NativeMapDrive('T', nullptr); }},
        {__LINE__, [] { NativeFailOpen(nullptr, ERROR_ACCESS_DENIED); }},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        NativeResetFaults();
        ASSERT_TRUE(TestDriveReset('T'));
        ASSERT_TRUE(TestWriteFile("T:\\only", "12345"));
        DriveStream* stream = DriveStreamCreate('T');
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ("1234", Read(stream, 4));
        c.spoil();
        EXPECT_EQ("5", Read(stream, 3, -1).substr(0, 1));
        DriveStreamDestroy(stream);
    }
}

TEST_F(StreamFaults, FileLinksListedEmptyAreReadThroughTheLink) {
    // NTFS lists a file symbolic link with the reparse-point attribute and the link's own
    // size, 0; opening it reads its target. Files that the listing shows empty otherwise
    // are not opened, nor are cloud placeholders, which carry the attribute too.
    const DWORD kRecallOnDataAccess = 0x00400000;
    struct Entry {
        int line;
        const char* path;
        DWORD attributes;  // added to the entry's own
        const char* bytes;
        bool read;
    } entries[] = {
        {__LINE__, "T:\\link", FILE_ATTRIBUTE_REPARSE_POINT, "through the link", true},
        {__LINE__, "T:\\plain", 0, "plain", true},
        {__LINE__, "T:\\d\\link", FILE_ATTRIBUTE_REPARSE_POINT, "deeper", true},
        {__LINE__, "T:\\emptylink", FILE_ATTRIBUTE_REPARSE_POINT, "", false},
        {__LINE__, "T:\\placeholder", FILE_ATTRIBUTE_REPARSE_POINT | kRecallOnDataAccess, "cloud", false},
        {__LINE__, "T:\\empty", 0, "", false},
    };
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(TestMakeDir("T:\\d"));
    for (const Entry& e : entries) {
        ASSERT_TRUE(TestWriteFile(e.path, e.bytes));
    }
    std::string pass;
    for (const std::string& path : FilesOf(ListingOrder("T:"))) {
        for (const Entry& e : entries) {
            if (path == e.path && e.read) pass += e.bytes;
        }
    }
    for (const Entry& e : entries) {
        NativeDisguiseEntry(e.path + 2, nullptr, e.attributes);
    }
    DriveStream* stream = DriveStreamCreate('T');
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(pass + pass, Read(stream, 2 * (int)pass.size()));
    DriveStreamDestroy(stream);
}
