// The walker against listing failures, failed allocations, long paths and directory links,
// made with the native layer's hooks and host calls.
#include "platform/Platform.h"
#include "platform/testing/NativeTestHooks.h"
#include "platform/testing/TestDrive.h"
#include "core/DirWalker.h"
#include "tests/stream/WalkOracle.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

class WalkerFaults : public ::testing::Test {
protected:
    void SetUp() override {
        NativeResetFaults();
        ASSERT_TRUE(TestDriveReset('T'));
    }
    void TearDown() override {
        NativeResetFaults();
        EXPECT_EQ(0, NativeOpenListings());
    }
};

void ExpectCalls(const std::vector<WalkCall>& expected, const std::vector<WalkCall>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(expected[i].path, actual[i].path) << "call " << i;
        EXPECT_EQ(expected[i].result, actual[i].result) << "call " << i;
    }
}

std::string HostPath(const std::string& path) {
    char host[PATH_MAX];
    EXPECT_TRUE(NativeHostPath(path.c_str(), host, sizeof host));
    return host;
}

}  // namespace

TEST_F(WalkerFaults, DirectoryThatCannotBeListedIsSkipped) {
    ASSERT_TRUE(TestWriteFile("T:\\a", "x"));
    ASSERT_TRUE(TestMakeDir("T:\\locked"));
    ASSERT_TRUE(TestWriteFile("T:\\locked\\hidden", "x"));
    ASSERT_TRUE(TestMakeDir("T:\\open"));
    ASSERT_TRUE(TestWriteFile("T:\\open\\b", "x"));
    ASSERT_TRUE(TestWriteFile("T:\\e", "x"));
    std::vector<WalkStep> steps = ListingOrder("T:", {"locked"});
    NativeFailListing("\\locked", 0, ERROR_ACCESS_DENIED);
    ExpectCalls(ExpectedCalls(steps), RunWalker("T:"));
}

TEST_F(WalkerFaults, ListingThatFailsWhileReadEndsTheWalk) {
    // T:\D holds ".", "..", b and c; the listing fails after the first `entries`.
    ASSERT_TRUE(TestMakeDir("T:\\D"));
    ASSERT_TRUE(TestWriteFile("T:\\D\\b", "x"));
    ASSERT_TRUE(TestWriteFile("T:\\D\\c", "x"));
    std::vector<std::string> inD = FilesOf(ListingOrder("T:\\D"));
    struct Case {
        int line;
        int entries;
        std::vector<WalkCall> calls;
    } cases[] = {
        {__LINE__, 1, {{"", -1}}},          // while the first usable entry is sought
        {__LINE__, 3, {{inD[0], -1}}},      // while moving on past the first file
        {__LINE__, 4, {{inD[0], 1}, {inD[1], -1}}},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        NativeFailListing("\\D", c.entries, ERROR_READ_FAULT);
        ExpectCalls(c.calls, RunWalker("T:"));
    }
    // At the root, before its first usable entry: no walker at all.
    NativeFailListing("T:", 0, ERROR_READ_FAULT);
    EXPECT_EQ(nullptr, WalkerCreate("T:", ""));
}

TEST_F(WalkerFaults, FailedAllocationGivesNoWalker) {
    ASSERT_TRUE(TestWriteFile("T:\\a", "x"));
    NativeFailHeapAllocs(1);
    EXPECT_EQ(nullptr, WalkerCreate("T:", ""));
}

TEST_F(WalkerFaults, PathsBeyondTheBuffersAreSkipped) {
    // Five nested directories of 200-character names: the fifth's path is 1007 bytes,
    // which still leaves room for its listing pattern and a short file name, not more.
    std::string directory = "T:";
    for (int level = 1; level <= 5; level++) {
        directory += "\\" + std::string(200, (char)('a' + level));
        ASSERT_TRUE(TestMakeDir(directory.c_str()));
    }
    ASSERT_EQ(1007u, directory.size());
    ASSERT_TRUE(TestWriteFile((directory + "\\g").c_str(), "x"));
    ASSERT_TRUE(TestWriteFile((directory + "\\" + std::string(20, 'f')).c_str(), "x"));
    ASSERT_TRUE(TestMakeDir((directory + "\\" + std::string(200, 'z')).c_str()));
    ASSERT_TRUE(TestWriteFile((directory + "\\" + std::string(200, 'z') + "\\h").c_str(), "x"));
    // Exact-size heap buffers, so that a write past the end is caught.
    std::vector<WalkCall> calls = RunWalker("T:", 1024);
    std::vector<std::string> paths;
    for (const WalkCall& call : calls) {
        if (!call.path.empty()) {
            paths.push_back(call.path);
        }
    }
    EXPECT_EQ(std::vector<std::string>{directory + "\\g"}, paths);
    // The path of g and its NUL take exactly 1010 bytes: a 1009-byte buffer gets nothing.
    for (const WalkCall& call : RunWalker("T:", 1009)) {
        EXPECT_TRUE(call.path.empty()) << call.path;
    }
}

TEST_F(WalkerFaults, LinkedDirectoriesAreNotEntered) {
    ASSERT_TRUE(TestWriteFile("T:\\a", "x"));
    ASSERT_TRUE(TestMakeDir("T:\\real"));
    ASSERT_TRUE(TestWriteFile("T:\\real\\b", "x"));
    ASSERT_EQ(0, symlink(HostPath("T:\\real").c_str(), HostPath("T:\\alias").c_str()));
    ASSERT_EQ(0, symlink(HostPath("T:").c_str(), HostPath("T:\\real\\up").c_str()));
    ASSERT_EQ(0, symlink("nowhere", HostPath("T:\\dangling").c_str()));
    std::vector<WalkStep> steps = ListingOrder("T:");
    ASSERT_EQ(5u, steps.size());  // a, real, real\b, real\up, alias; the dangling link is left out
    ExpectCalls(ExpectedCalls(steps), RunWalker("T:"));
}

TEST_F(WalkerFaults, EntriesThatMustNotBeOpenedByTheirNamesArePassedOver) {
    // Cloud placeholders, whose data is not on the disk (opening one downloads it), and a
    // name of 100 CJK characters, whose 300 bytes of UTF-8 fill the listing entry with no
    // terminator. A placeholder folder is not entered.
    std::string cjk;
    for (int i = 0; i < 100; i++) {
        cjk += "\xe6\x97\xa5";  // U+65E5
    }
    struct Disguise {
        const char* entry;
        const char* name;
        DWORD attributes;
    } disguises[] = {
        {"\\p1", nullptr, 0x00400000},  // recall on data access
        {"\\p2", nullptr, 0x00040000},  // recall on open
        {"\\p3", nullptr, FILE_ATTRIBUTE_OFFLINE},
        {"\\cloud", nullptr, 0x00400000},
        {"\\long", cjk.c_str(), 0},
    };
    for (const char* file : {"T:\\a", "T:\\p1", "T:\\p2", "T:\\p3", "T:\\long", "T:\\z"}) {
        ASSERT_TRUE(TestWriteFile(file, "x"));
    }
    ASSERT_TRUE(TestMakeDir("T:\\cloud"));
    ASSERT_TRUE(TestWriteFile("T:\\cloud\\inside", "x"));
    // The walk they should give: the passed-over files stand like directories that hold
    // nothing, so that the end of the walk comes where it would after them.
    std::vector<WalkStep> steps = ListingOrder("T:", {"cloud"});
    ASSERT_EQ(7u, steps.size());
    for (WalkStep& step : steps) {
        for (const Disguise& d : disguises) {
            size_t n = strlen(d.entry);
            if (step.path.size() >= n && step.path.compare(step.path.size() - n, n, d.entry) == 0) {
                step.file = false;
            }
        }
    }
    for (const Disguise& d : disguises) {
        NativeDisguiseEntry(d.entry, d.name, d.attributes);
    }
    ExpectCalls(ExpectedCalls(steps), RunWalker("T:"));
}

TEST_F(WalkerFaults, NamesOfMaxPathOrMoreAreRefused) {
    // Subdirectory paths of 259 and 260 characters that exist, each with a file: the
    // first is a name the platform can hand out; from 260 on a name is refused, also one
    // whose first 260 characters name a directory that exists.
    std::string top = std::string(200, 'a');
    ASSERT_TRUE(TestMakeDir(("T:\\" + top).c_str()));
    struct Case {
        int line;
        std::string name;
        bool walked;
    } cases[] = {
        {__LINE__, top + "\\" + std::string(58, 'b'), true},
        {__LINE__, top + "\\" + std::string(59, 'c'), false},
        {__LINE__, top + "\\" + std::string(59, 'c') + "d", false},
    };
    for (const Case& c : cases) {
        std::string existing = "T:\\" + c.name.substr(0, 260);
        if (!TestPathExists(existing.c_str())) {
            ASSERT_TRUE(TestMakeDir(existing.c_str()));
            ASSERT_TRUE(TestWriteFile((existing + "\\f").c_str(), "x"));
        }
    }
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, testing::Message() << c.name.size());
        DirWalker* walker = WalkerCreate("T:", c.name.c_str());
        EXPECT_EQ(c.walked, walker != nullptr);
        WalkerDestroy(walker);
        walker = WalkerCreate("T:", "");
        ASSERT_NE(nullptr, walker);
        EXPECT_EQ(c.walked ? 1 : 0, WalkerPush(walker, c.name.c_str()));
        EXPECT_EQ(c.walked ? 2 : 1, walker->depth);
        if (!c.walked) {
            EXPECT_STREQ("T:", walker->path);
        }
        WalkerDestroy(walker);
    }
}
