// The walker on real trees of a test drive, against the order of the platform's listing.
#include "platform/Platform.h"
#include "platform/testing/TestDrive.h"
#include "core/DirWalker.h"
#include "tests/stream/WalkOracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A size mismatch returns from this helper alone, before the loop can index past the shorter list;
// the calling test goes on.
void ExpectCalls(const std::vector<WalkCall>& expected, const std::vector<WalkCall>& actual) {
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(expected[i].path, actual[i].path) << "call " << i;
        EXPECT_EQ(expected[i].result, actual[i].result) << "call " << i;
    }
}

// Entries are made in the order given, so the lists name a directory before what lies in it. The
// first failure stops the work and leaves a partial tree.
bool MakeTree(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
        // The backslash is only a mark and is cut off: "T:\D\" makes the directory T:\D.
        bool ok = entry.back() == '\\' ? TestMakeDir(entry.substr(0, entry.size() - 1).c_str())
                                       : TestWriteFile(entry.c_str(), "x");
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(Walker, HandsOutFilesInListingOrderWithResultCodes) {
    // Trees given as entries; a trailing backslash makes a directory.
    struct Case {
        int line;
        std::vector<std::string> entries;
    } cases[] = {
        {__LINE__, {"T:\\a", "T:\\D\\", "T:\\D\\b", "T:\\e"}},
        // Directories with nothing but "." and "..", between files and at the end.
        {__LINE__, {"T:\\f1", "T:\\empty\\", "T:\\f2"}},
        {__LINE__, {"T:\\f", "T:\\z1\\", "T:\\z2\\", "T:\\z2\\z3\\"}},
        {__LINE__, {"T:\\only\\", "T:\\only\\deeper\\", "T:\\only\\deeper\\f"}},
        {__LINE__, {"T:\\d\\", "T:\\d\\e\\", "T:\\f"}},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        ASSERT_TRUE(TestDriveReset('T'));
        ASSERT_TRUE(MakeTree(c.entries));
        std::vector<WalkStep> steps = ListingOrder("T:");
        // Every entry must appear as one step, or the expected calls would come from an incomplete
        // listing.
        ASSERT_EQ(c.entries.size(), steps.size());
        // If the first row lists as a, D, D\b, e, the calls are a with 1, D\b with 1 and e with 0.
        // The row ending in z1, z2 and z3 needs one more call, which writes nothing and returns 0.
        ExpectCalls(ExpectedCalls(steps), RunWalker("T:"));
    }
}

TEST(Walker, RootThatCannotBeWalkedGivesNoWalker) {
    ASSERT_TRUE(TestDriveReset('T'));
    EXPECT_EQ(nullptr, WalkerCreate("T:", ""));  // empty root
    EXPECT_EQ(nullptr, WalkerCreate("Q:", ""));  // a letter that names no drive
    // From here on the root has an entry, so the refusals below come from the name passed and not
    // from an empty root.
    ASSERT_TRUE(TestMakeDir("T:\\d"));
    EXPECT_EQ(nullptr, WalkerCreate("T:", "nothere"));
    EXPECT_EQ(nullptr, WalkerCreate("T:", "d"));  // lists only "." and ".."
    EXPECT_EQ(nullptr, WalkerCreate("T:", ".."));
}

TEST(Walker, NamedTopDirectoryStartsTheWalk) {
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(MakeTree({"T:\\outside", "T:\\top\\", "T:\\top\\f"}));
    DirWalker* walker = WalkerCreate("T:", "top");
    ASSERT_NE(nullptr, walker);
    char out[1024];
    // The only file below top is also the last entry, so its path and the end of the walk come in
    // one call. The file outside top is never reported.
    EXPECT_EQ(0, WalkerNextFile(walker, out, sizeof out));
    EXPECT_STREQ("T:\\top\\f", out);
    EXPECT_EQ(0, walker->depth);
    EXPECT_EQ(nullptr, WalkerDestroy(walker));
}

TEST(Walker, StopsEnteringAtOneHundredLevels) {
    // T:\f, T:\d\f, T:\d\d\f, ... down to 100 nested directories.
    ASSERT_TRUE(TestDriveReset('T'));
    std::string directory = "T:";
    ASSERT_TRUE(TestWriteFile("T:\\f", "x"));
    // One level more than can be entered: the file at nesting 100 exists but must not be handed
    // out. Its path has 204 characters, so it is the level limit and not RunWalker's 1024-byte
    // buffer that keeps it out.
    for (int nesting = 1; nesting <= 100; nesting++) {
        directory += "\\d";
        ASSERT_TRUE(TestMakeDir(directory.c_str())) << nesting;
        ASSERT_TRUE(TestWriteFile((directory + "\\f").c_str(), "x")) << nesting;
    }
    std::vector<WalkCall> calls = RunWalker("T:");
    std::vector<WalkCall> expected = ExpectedCalls(ListingOrder("T:"));
    ExpectCalls(expected, calls);
    // The root's file and one in each of the 99 nested directories that can be entered.
    size_t files = 0, deepest = 0;
    for (const WalkCall& call : calls) {
        if (!call.path.empty()) {
            files++;
            // "T:\f" has 4 characters and each "\d" adds 2, so T:\d\d\f with 8 characters gives
            // nesting 2.
            deepest = std::max(deepest, (call.path.size() - 4) / 2);
        }
    }
    // These fixed numbers pin the limit itself, which the comparison above takes from the oracle.
    EXPECT_EQ(100u, files);
    EXPECT_EQ(99u, deepest);
}

TEST(Walker, NullWalkerDoesNothing) {
    // Known text in the buffer shows whether the call without a walker writes to it.
    char out[4] = "abc";
    EXPECT_EQ(0, WalkerNextFile(nullptr, out, sizeof out));
    EXPECT_STREQ("abc", out);
    EXPECT_EQ(nullptr, WalkerDestroy(nullptr));
    EXPECT_EQ(0, WalkerPush(nullptr, "x"));
    EXPECT_EQ(0, WalkerPop(nullptr));
    EXPECT_EQ(0, WalkerNextEntry(nullptr));
    EXPECT_EQ(0, WalkerAdvance(nullptr));
    EXPECT_EQ(0, WalkerFilePath(nullptr, "x", out, sizeof out));
}
