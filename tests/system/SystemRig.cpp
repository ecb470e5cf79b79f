/*
 * Puts a known picture on the desktop, reads the screen back and compares it pixel by pixel with
 * computed expectations. Pattern windows paint a colour computed from the screen position, so an
 * untouched area can be checked later without a stored image. The fixture writes files to T: and
 * joins the same bytes into a stream, which serves as the model for the frame. The text checks
 * return an empty string on a match and otherwise describe the first difference found.
 * Screenshots, pattern and capture pixels share the 0x00RRGGBB form, so they compare directly.
 */
#include "tests/system/SystemRig.h"

#include "platform/testing/TestDrive.h"

#include <stdio.h>
#include <string.h>

// The origin goes negative when a monitor lies left of or above the primary one. An 800-wide
// monitor left of a 1024 x 768 primary, tops aligned, gives {-800, 0, 1024, 768}.
RECT VirtualScreen() {
    int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return RECT{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN), y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

ScreenShot CaptureScreen() {
    ScreenShot shot;
    // The screen's own context is in screen coordinates over every monitor.
    HDC screen = GetDC(nullptr);
    RECT all = VirtualScreen();
    shot.left = all.left;
    shot.top = all.top;
    shot.width = all.right - all.left;
    shot.height = all.bottom - all.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height;  // top-down, so row 0 is the top of the screen
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, shot.width, shot.height, screen, shot.left, shot.top, SRCCOPY);
    // GDI may batch drawing calls, so the blit has to be flushed before the section's memory is
    // read directly.
    GdiFlush();
    const uint32_t* p = static_cast<const uint32_t*>(bits);
    // The section owns these bits, so they are copied out before DeleteObject. At 32 bits a pixel
    // the rows carry no padding, and one run of width x height values covers the picture.
    shot.pixels.assign(p, p + (size_t)shot.width * shot.height);
    // The fourth byte of a 32-bit BI_RGB pixel carries no colour. Clearing it lets shots compare
    // equal by value and match constants such as 0xFFFFFF.
    for (uint32_t& v : shot.pixels) v &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(section);
    ReleaseDC(nullptr, screen);
    return shot;
}

// The rectangle is in screen coordinates, right and bottom excluded, and must lie inside both
// shots because At does no bounds check.
bool SameInside(const ScreenShot& a, const ScreenShot& b, const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

// Each try pumps for the quiet time, takes a new shot and compares the whole virtual screen with
// the shot before it. A change anywhere on the desktop, not just in the frame, therefore counts as
// movement.
bool WaitForStill(DWORD quiet, DWORD milliseconds, ScreenShot* still) {
    *still = CaptureScreen();
    return PumpUntil(milliseconds, [&] {
        Pump(quiet);
        ScreenShot now = CaptureScreen();
        bool same = now.pixels == still->pixels;
        *still = now;
        return same;
    });
}

// Red and green hold the low bytes of x and y, and blue holds the next bits of both. At (300, 520)
// that is red 2C, green 08 and blue 01 | 20 | 80 = A1, so 0x2C08A1; a non-zero variant flips it to
// 0x7652FB.
uint32_t PatternAt(int x, int y, int variant) {
    uint32_t red = (uint32_t)x & 0xFF;
    uint32_t green = (uint32_t)y & 0xFF;
    uint32_t blue = (((uint32_t)x >> 8) & 0x0F) | (((uint32_t)y >> 8) << 4) | 0x80;
    uint32_t v = (red << 16) | (green << 8) | blue;
    return variant ? v ^ 0x5A5A5A : v;
}

std::string Bytes(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    uint32_t x = seed;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        // The top byte is used because the low bits of a generator modulo 2^32 repeat after short
        // cycles. Seed 1 gives 0x3C88596C after one step, so the first byte is 0x3C.
        c = (char)(x >> 24);
    }
    return bytes;
}

// The stream comes to 5000 + 0 + 3001 + 7007 = 15008 bytes. With a 400-pixel frame, whose rows
// take 1200 bytes, ALPHA.BIN ends 200 bytes into its fifth row. The table must stay in walk order,
// since the stream is joined in that order.
bool MakeFixture(Fixture* f) {
    // Listings come sorted by upper-cased name, so the walk goes ALPHA.BIN, BETA\EMPTY.BIN
    // (skipped: nothing to read), BETA\GAMMA.BIN, DELTA.BIN. Sizes are not multiples of a
    // row, so rows straddle files and passes.
    struct Entry {
        const char* path;
        size_t size;
    };
    const Entry entries[] = {
        {"T:\\ALPHA.BIN", 5000}, {"T:\\BETA\\EMPTY.BIN", 0},
        {"T:\\BETA\\GAMMA.BIN", 3001}, {"T:\\DELTA.BIN", 7007}};
    if (!TestDriveReset('T') || !TestMakeDir("T:\\BETA")) return false;
    f->files.clear();
    f->stream.clear();
    uint32_t seed = 1;
    for (const Entry& e : entries) {
        // A seed per file makes the contents differ, so bytes taken from the wrong file show up as
        // a mismatch.
        std::string bytes = Bytes(e.size, seed++);
        if (!TestWriteFile(e.path, bytes)) return false;
        f->files.push_back(e.path);
        f->stream += bytes;
    }
    return true;
}

int FilesHeldOpen(const Fixture& f) {
    int held = 0;
    for (const std::string& path : f.files) {
        // Share mode 0 makes the open itself the probe. A handle that does open is closed at once,
        // because while it exists it would shut out other openers.
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
            ++held;
        }
    }
    return held;
}

// Meant to be taken before and after a run and compared as text. The write time reveals a rewrite
// with identical bytes, which size and hash would miss.
std::string DriveFingerprint(const Fixture& f) {
    std::string print;
    for (const std::string& path : f.files) {
        std::string bytes;
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        if (!TestReadFile(path.c_str(), &bytes) ||
            !GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
            return "unreadable " + path;
        uint64_t hash = 1469598103934665603ull;
        for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
        char line[200];
        snprintf(line, sizeof line, "%s %zu %016llx %08lx%08lx\n", path.c_str(), bytes.size(),
                 (unsigned long long)hash, data.ftLastWriteTime.dwHighDateTime,
                 data.ftLastWriteTime.dwLowDateTime);
        print += line;
    }
    // Nothing new on the drive either.
    WIN32_FIND_DATAA found;
    // The listings add names that the fixture does not know, so a file created in either folder
    // changes the print.
    for (const char* pattern : {"T:\\*", "T:\\BETA\\*"}) {
        HANDLE find = FindFirstFileA(pattern, &found);
        if (find == INVALID_HANDLE_VALUE) continue;
        do {
            print += std::string(pattern) + " lists " + found.cFileName + "\n";
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    return print;
}

namespace {

// The modulo applies to each byte, so a pixel can straddle two passes: at offset 15007 of a
// 15008-byte stream, blue is the last byte while green and red are the first two. The stream must
// not be empty.
uint32_t StreamPixel(const std::string& stream, uint64_t offset) {
    size_t period = stream.size();
    auto at = [&](uint64_t i) { return (uint32_t)(unsigned char)stream[i % period]; };
    // Frame bits are B, G, R per pixel.
    return (at(offset + 2) << 16) | (at(offset + 1) << 8) | at(offset);
}

// Only visible pixels are compared. Padding bytes at the end of a row still use up stream bytes,
// because the caller advances by the padded stride.
bool RowMatches(const ScreenShot& shot, const RECT& frame, int y, uint64_t offset,
                       const std::string& stream) {
    for (int x = frame.left; x < frame.right; ++x)
        if (shot.At(x, y) != StreamPixel(stream, offset + 3ull * (x - frame.left))) return false;
    return true;
}

}  // namespace

// The model numbers stream rows from 0, each one stride long, and works upwards from the bottom of
// the frame. It first finds which stream row the bottom line shows, then derives the number
// expected on each line above from that.
std::string CheckFrameAgainstStream(const ScreenShot& shot, const RECT& frame, int rows,
                                    const std::string& stream) {
    const int w = frame.right - frame.left;
    const int h = frame.bottom - frame.top;
    // Rows are rounded up to 4 bytes: 400 pixels give 1200, while 401 give 1203 and so 1204.
    const uint64_t stride = (uint64_t)((w * 3 + 3) & ~3);
    const uint64_t period = stream.size();
    char text[300];

    // White rows at the top: the frame starts white and fills from the bottom.
    int white = 0;
    while (white < h) {
        bool all = true;
        for (int x = frame.left; x < frame.right && all; ++x)
            all = shot.At(x, frame.top + white) == 0xFFFFFF;
        if (!all) break;
        ++white;
    }
    if (white == h) return "the frame is all white";

    // The bottom row holds the first row of the newest strip; find where in the stream.
    uint64_t bottom = 0;
    bool found = false;
    if (white > 0) {
        if ((h - white) % rows != 0) {
            snprintf(text, sizeof text, "%d rows filled, not whole strips of %d", h - white, rows);
            return text;
        }
        uint64_t steps = (uint64_t)(h - white) / rows;
        // While white remains, the number of steps follows from the filled height. Six filled rows
        // at three a step mean two steps, so the bottom line must show stream row 3.
        bottom = (steps - 1) * rows;
        found = RowMatches(shot, frame, frame.bottom - 1, bottom * stride, stream);
    } else {
        // Offsets repeat after `period` rows; start high enough that no strip index is
        // negative.
        uint64_t base = ((uint64_t)h / period + 2) * period;
        for (uint64_t c = 0; c < period && !found; ++c)
            if (RowMatches(shot, frame, frame.bottom - 1, (base + c) * stride, stream)) {
                bottom = base + c;
                found = true;
            }
    }
    if (!found) return "the bottom row is no row of the stream where one is expected";
    for (int d = 0; d < h - white; ++d) {
        uint64_t strip = (uint64_t)(d / rows), within = (uint64_t)(d % rows);
        // Going up, numbers rise inside a strip and drop back at the next, older one. With bottom
        // 3 and three rows a step, the lines from the bottom up are 3, 4, 5, 0, 1, 2.
        uint64_t chunk = bottom - strip * rows + within;
        int y = frame.bottom - 1 - d;
        if (!RowMatches(shot, frame, y, chunk * stride, stream)) {
            snprintf(text, sizeof text, "screen row %d (%d above the bottom) is not stream row %llu",
                     y, d, (unsigned long long)chunk);
            return text;
        }
    }
    return "";
}

bool WaitForCapture(int w, int h, std::string* file, DWORD milliseconds) {
    // A BMP starts with a 14-byte file header and a 40-byte info header, 54 in all. A 400 x 300
    // frame gives 54 + 1200 * 300 = 360054 bytes, and a shorter, partly written file keeps the
    // wait going.
    const size_t size = 54 + (size_t)((w * 3 + 3) & ~3) * h;
    return PumpUntil(milliseconds, [&] { return TestReadFile(kCapturePath, file) && file->size() == size; });
}

std::string CheckCaptureAgainstScreen(const std::string& file, const ScreenShot& shot, const RECT& frame) {
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    const size_t stride = (size_t)((w * 3 + 3) & ~3);
    if (file.size() != 54 + stride * h) return "the capture is not the frame's size";
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // In a 400 x 300 capture the top screen row starts at 54 + 299 * 1200 = 358854 and the
            // bottom one at 54.
            size_t at = 54 + (size_t)(h - 1 - y) * stride + 3 * x;  // rows bottom-up
            uint32_t pixel = (uint32_t)(unsigned char)file[at + 2] << 16 |
                             (uint32_t)(unsigned char)file[at + 1] << 8 | (unsigned char)file[at];
            if (pixel != shot.At(frame.left + x, frame.top + y)) {
                char text[120];
                snprintf(text, sizeof text, "capture pixel (%d, %d) is %06x, the screen shows %06x", x,
                         y, pixel, shot.At(frame.left + x, frame.top + y));
                return text;
            }
        }
    return "";
}

// Takes screen coordinates, and the rectangle must lie inside the shot. The variant has to be the
// one the window last painted.
std::string CheckPattern(const ScreenShot& shot, const RECT& r, int variant) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (shot.At(x, y) != PatternAt(x, y, variant)) {
                char text[160];
                snprintf(text, sizeof text, "pixel (%d, %d) is %06x, the desktop had %06x", x, y,
                         shot.At(x, y), PatternAt(x, y, variant));
                return text;
            }
    return "";
}

namespace {

// The pattern window paints PatternAt of its own screen position.
LRESULT CALLBACK PatternProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT client;
        GetClientRect(window, &client);
        POINT origin = {0, 0};
        // The client origin is turned into screen coordinates so that the painted colours agree
        // with CheckPattern wherever the window stands.
        ClientToScreen(window, &origin);
        int w = client.right, h = client.bottom;
        int variant = (int)GetWindowLongPtrA(window, GWLP_USERDATA);
        std::vector<uint32_t> pixels((size_t)w * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[(size_t)y * w + x] = PatternAt(origin.x + x, origin.y + y, variant);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // Negative height makes the rows top-down, matching the order in which the buffer was
        // filled.
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        SetDIBitsToDevice(dc, 0, 0, w, h, 0, 0, 0, h, pixels.data(), &info, DIB_RGB_COLORS);
        EndPaint(window, &ps);
        return 0;
    }
    // Reporting the background as erased keeps the default brush from being drawn over the pattern
    // before a paint.
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HWND ShowPatternWindow(const RECT& r, int variant, DWORD style, HWND parent, DWORD exStyle) {
    // The class is registered once per process, and a failed registration is tried again on the
    // next call.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = PatternProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VellomarTestPattern";
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        registered = RegisterClassA(&wc) != 0;
    }
    HWND window = CreateWindowExA(exStyle, "VellomarTestPattern", "pattern", style | WS_VISIBLE, r.left,
                                  r.top, r.right - r.left, r.bottom - r.top, parent, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (!window) return nullptr;
    // The window is created visible before its variant is stored, so it is invalidated afterwards
    // to be painted with the right one. UpdateWindow sends WM_PAINT directly, without waiting for
    // the message loop.
    SetWindowLongPtrA(window, GWLP_USERDATA, variant);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    return window;
}

void SetPatternVariant(HWND window, int variant) {
    SetWindowLongPtrA(window, GWLP_USERDATA, variant);
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
}
