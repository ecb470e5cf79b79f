// The capture file read back by the platform's own bitmap loader, so that the file is
// judged by a reader that is not ours.
#include "core/FrameCapture.h"

#include "platform/testing/TestDrive.h"
#include "tests/imaging/CaptureFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FrameCaptureLoad, PlatformLoaderSeesTheFramePixels) {
    struct Case {
        int line;
        int width, height;
    } cases[] = {
        {__LINE__, 1, 1},
        {__LINE__, 5, 2},
        {__LINE__, 7, 3},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        ASSERT_TRUE(TestDriveReset('T'));
        std::string frame = CaptureFrame(c.width, c.height);
        ASSERT_EQ(1, SaveFrameBMP((const BYTE*)frame.data(), c.width, c.height, "T:\\load.bmp"));

        HBITMAP bitmap = (HBITMAP)LoadImageA(nullptr, "T:\\load.bmp", IMAGE_BITMAP, 0, 0,
                                             LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        ASSERT_NE(nullptr, bitmap);
        BITMAP info;
        ASSERT_EQ((int)sizeof info, GetObjectA(bitmap, sizeof info, &info));
        EXPECT_EQ(c.width, info.bmWidth);
        EXPECT_EQ(c.height, info.bmHeight);

        // Asked for top-down rows, the loader's first row must be the frame's last.
        BITMAPINFO request = {};
        request.bmiHeader.biSize = sizeof request.bmiHeader;
        request.bmiHeader.biWidth = c.width;
        request.bmiHeader.biHeight = -c.height;
        request.bmiHeader.biPlanes = 1;
        request.bmiHeader.biBitCount = 24;
        request.bmiHeader.biCompression = BI_RGB;
        int stride = RowStride(c.width, 4);
        std::vector<BYTE> rows((size_t)stride * c.height);
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(c.height, GetDIBits(screen, bitmap, 0, c.height, rows.data(), &request,
                                      DIB_RGB_COLORS));
        for (int y = 0; y < c.height; y++) {
            for (int x = 0; x < 3 * c.width; x++) {
                ASSERT_EQ((BYTE)frame[(size_t)(c.height - 1 - y) * stride + x],
                          rows[(size_t)y * stride + x])
                    << "row " << y << " byte " << x;
            }
        }

        // The top-left pixel as a colour: red is the third byte of the frame's last row.
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ old = SelectObject(memory, bitmap);
        size_t top = (size_t)(c.height - 1) * stride;
        EXPECT_EQ(RGB((BYTE)frame[top + 2], (BYTE)frame[top + 1], (BYTE)frame[top]),
                  GetPixel(memory, 0, 0));
        SelectObject(memory, old);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        DeleteObject(bitmap);
    }
}

}  // namespace
