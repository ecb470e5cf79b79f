// The test rig itself: a test drive can be emptied, filled and listed.
#include "platform/Platform.h"
#include "platform/testing/TestDrive.h"

#include <gtest/gtest.h>

TEST(Rig, TestDriveHoldsWhatTheTestWrites) {
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(TestMakeDir("T:\\d"));
    ASSERT_TRUE(TestWriteFile("T:\\d\\f", std::string("abc")));
    std::string bytes;
    ASSERT_TRUE(TestReadFile("T:\\d\\f", &bytes));
    EXPECT_EQ("abc", bytes);
    ASSERT_TRUE(TestDriveReset('T'));
    EXPECT_FALSE(TestPathExists("T:\\d"));
}
