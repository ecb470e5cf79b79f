// The walker against listing failures, failed allocations, long paths and directory links,
// made with the native layer's hooks and host calls.
#include "platform/Platform.h"
#include "platform/native/NativeTestHooks.h"
#include "platform/testing/TestDrive.h"
#include "stream/DirWalker.h"
#include "tests/stream/WalkOracle.h"

#include <gtest/gtest.h>

#include <limits.h>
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
        SCOPED_TRACE(c.line);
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
