// _llseek and _hread on one open file, step by step: where reads start after each kind of
// seek, what a seek answers, that a refused seek leaves the position where it was, and
// what each call leaves as the last error.
#include "platform/Platform.h"
#include "platform/testing/TestDrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const LONG kLongMax = 0x7fffffff;

// The last error is set to kUntouched before each step.
const DWORD kUntouched = 0xdeadbeef;

struct Step {
    char op;          // 's' seek, 'r' read
    LONG value;       // seek offset, or bytes asked for
    int origin;       // seek origin
    LONG result;      // what the call answers
    const char* got;  // bytes that a read gives
    DWORD error;      // the last error after the call
};

}  // namespace

TEST(HFilePosition, SeeksAndReads) {
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(TestWriteFile("T:\\ten", "0123456789"));
    struct Case {
        int line;
        std::vector<Step> steps;
    } cases[] = {
        {__LINE__, {{'r', 4, 0, 4, "0123", kUntouched}, {'s', 0, FILE_CURRENT, 4, "", kUntouched},
                    {'r', 3, 0, 3, "456", kUntouched}}},
        {__LINE__, {{'r', 2, 0, 2, "01", kUntouched}, {'s', 3, FILE_CURRENT, 5, "", kUntouched},
                    {'r', 16, 0, 5, "56789", kUntouched}}},
        {__LINE__, {{'s', -3, FILE_END, 7, "", kUntouched}, {'r', 16, 0, 3, "789", kUntouched},
                    {'r', 16, 0, 0, "", kUntouched}}},
        {__LINE__, {{'r', 9, 0, 9, "012345678", kUntouched},
                    {'s', -2, FILE_CURRENT, 7, "", kUntouched}, {'r', 1, 0, 1, "7", kUntouched}}},
        {__LINE__, {{'s', 20, FILE_BEGIN, 20, "", kUntouched}, {'r', 4, 0, 0, "", kUntouched},
                    {'s', -18, FILE_CURRENT, 2, "", kUntouched}, {'r', 1, 0, 1, "2", kUntouched}}},
        // A seek before the start is refused and the file stays where it was; an unknown
        // origin is refused as a bad parameter.
        {__LINE__, {{'r', 3, 0, 3, "012", kUntouched},
                    {'s', -4, FILE_CURRENT, HFILE_ERROR, "", ERROR_NEGATIVE_SEEK},
                    {'s', -1, FILE_BEGIN, HFILE_ERROR, "", ERROR_NEGATIVE_SEEK},
                    {'s', -11, FILE_END, HFILE_ERROR, "", ERROR_NEGATIVE_SEEK},
                    {'r', 2, 0, 2, "34", kUntouched}}},
        {__LINE__, {{'r', 1, 0, 1, "0", kUntouched},
                    {'s', 0, 3, HFILE_ERROR, "", ERROR_INVALID_PARAMETER},
                    {'r', 1, 0, 1, "1", kUntouched}}},
        // The answer is the low 32 bits of the position, taken as signed; an answer of -1
        // that is no failure clears the last error.
        {__LINE__, {{'s', kLongMax, FILE_BEGIN, kLongMax, "", kUntouched},
                    {'s', 1, FILE_CURRENT, (LONG)0x80000000, "", kUntouched},
                    {'s', kLongMax, FILE_CURRENT, -1, "", 0},
                    {'s', 2, FILE_CURRENT, 1, "", kUntouched}, {'r', 1, 0, 0, "", kUntouched},
                    {'s', 0, FILE_END, 10, "", kUntouched}}},
        {__LINE__, {{'r', 0, 0, 0, "", kUntouched}, {'s', 0, FILE_END, 10, "", kUntouched},
                    {'s', 0, FILE_BEGIN, 0, "", kUntouched},
                    {'r', 10, 0, 10, "0123456789", kUntouched}}},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        HFILE file = _lopen("T:\\ten", OF_READ);
        ASSERT_NE(HFILE_ERROR, file);
        for (size_t i = 0; i < c.steps.size(); i++) {
            const Step& step = c.steps[i];
            SCOPED_TRACE(i);
            SetLastError(kUntouched);
            if (step.op == 's') {
                EXPECT_EQ(step.result, _llseek(file, step.value, step.origin));
                EXPECT_EQ(step.error, GetLastError());
                continue;
            }
            std::string bytes(step.value + 1, '\0');
            LONG got = _hread(file, &bytes[0], step.value);
            EXPECT_EQ(step.error, GetLastError());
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
