// _llseek and _hread on one open file, step by step: where reads start after each kind of
// seek, what a seek answers, and that a refused seek leaves the position where it was.
#include "platform/Platform.h"
#include "platform/testing/TestDrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const LONG kLongMax = 0x7fffffff;

struct Step {
    char op;          // 's' seek, 'r' read
    LONG value;       // seek offset, or bytes asked for
    int origin;       // seek origin
    LONG result;      // what the call answers
    const char* got;  // bytes that a read gives
};

}  // namespace

TEST(HFilePosition, SeeksAndReads) {
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(TestWriteFile("T:\\ten", "0123456789"));
    struct Case {
        int line;
        std::vector<Step> steps;
    } cases[] = {
        {__LINE__, {{'r', 4, 0, 4, "0123"}, {'s', 0, FILE_CURRENT, 4, ""}, {'r', 3, 0, 3, "456"}}},
        {__LINE__, {{'r', 2, 0, 2, "01"}, {'s', 3, FILE_CURRENT, 5, ""}, {'r', 16, 0, 5, "56789"}}},
        {__LINE__, {{'s', -3, FILE_END, 7, ""}, {'r', 16, 0, 3, "789"}, {'r', 16, 0, 0, ""}}},
        {__LINE__, {{'r', 9, 0, 9, "012345678"}, {'s', -2, FILE_CURRENT, 7, ""}, {'r', 1, 0, 1, "7"}}},
        {__LINE__, {{'s', 20, FILE_BEGIN, 20, ""}, {'r', 4, 0, 0, ""}, {'s', -18, FILE_CURRENT, 2, ""},
                    {'r', 1, 0, 1, "2"}}},
        // A seek before the start is refused and the file stays where it was.
        {__LINE__, {{'r', 3, 0, 3, "012"}, {'s', -4, FILE_CURRENT, HFILE_ERROR, ""},
                    {'s', -1, FILE_BEGIN, HFILE_ERROR, ""}, {'s', -11, FILE_END, HFILE_ERROR, ""},
                    {'r', 2, 0, 2, "34"}}},
        {__LINE__, {{'r', 1, 0, 1, "0"}, {'s', 0, 3, HFILE_ERROR, ""}, {'r', 1, 0, 1, "1"}}},
        // The answer is the low 32 bits of the position, taken as signed.
        {__LINE__, {{'s', kLongMax, FILE_BEGIN, kLongMax, ""}, {'s', 1, FILE_CURRENT, (LONG)0x80000000, ""},
                    {'s', kLongMax, FILE_CURRENT, -1, ""}, {'s', 2, FILE_CURRENT, 1, ""},
                    {'r', 1, 0, 0, ""}, {'s', 0, FILE_END, 10, ""}}},
        {__LINE__, {{'r', 0, 0, 0, ""}, {'s', 0, FILE_END, 10, ""}, {'s', 0, FILE_BEGIN, 0, ""},
                    {'r', 10, 0, 10, "0123456789"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        HFILE file = _lopen("T:\\ten", OF_READ);
        ASSERT_NE(HFILE_ERROR, file);
        for (size_t i = 0; i < c.steps.size(); i++) {
            const Step& step = c.steps[i];
            SCOPED_TRACE(i);
            if (step.op == 's') {
                EXPECT_EQ(step.result, _llseek(file, step.value, step.origin));
                continue;
            }
            std::string bytes(step.value + 1, '\0');
            LONG got = _hread(file, &bytes[0], step.value);
            EXPECT_EQ(step.result, got);
            EXPECT_EQ(step.got, bytes.substr(0, got > 0 ? (size_t)got : 0));
        }
        EXPECT_EQ(0, _lclose(file));
    }
}

// A seek to the end measures the file as it is then, not as it was at the open.
TEST(HFilePosition, EndFollowsAFileThatGrows) {
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(TestWriteFile("T:\\grows", "0123"));
    HFILE file = _lopen("T:\\grows", OF_READ);
    ASSERT_NE(HFILE_ERROR, file);
    char bytes[16] = {};
    EXPECT_EQ(2, _hread(file, bytes, 2));
    ASSERT_TRUE(TestWriteFile("T:\\grows", "0123456789"));
    EXPECT_EQ(10, _llseek(file, 0, FILE_END));
    EXPECT_EQ(6, _llseek(file, -4, FILE_CURRENT));
    EXPECT_EQ(4, _hread(file, bytes, 16));
    EXPECT_STREQ("6789", bytes);
    EXPECT_EQ(0, _lclose(file));
    EXPECT_EQ(HFILE_ERROR, _llseek(file, 0, FILE_BEGIN));
    EXPECT_EQ(HFILE_ERROR, _hread(file, bytes, 1));
    EXPECT_EQ(HFILE_ERROR, _lclose(file));
}
