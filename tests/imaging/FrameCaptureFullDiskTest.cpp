// On Linux every write to /dev/full fails with "no space left on device".
#include "core/FrameCapture.h"

#include "tests/imaging/CaptureFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameCaptureFullDisk, FailedWriteGivesZero) {
    struct Case {
        int line;
        int width, height;
    } cases[] = {
        {__LINE__, 2, 2},      // fits the stream's buffer: fails only when flushed at the close
        {__LINE__, 300, 200},  // larger than the buffer: the write of the rows fails
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        std::string frame = CaptureFrame(c.width, c.height);
        EXPECT_EQ(0, SaveFrameBMP((const BYTE*)frame.data(), c.width, c.height, "/dev/full"));
    }
}

}  // namespace
