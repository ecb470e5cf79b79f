// The saver over a drive that stops answering or is not there yet: T: is a FUSE folder
// (tests/support/with-stall-folder) of one 3000-byte file whose reads wait while a flag
// is set. Hold, capture and resume are answered while a read waits, the saver's window
// goes within a second of the closing key, and a drive that comes later shows. One small
// file and a tree of many empty files cost a small share of a core.
#include "platform/testing/TestDrive.h"
#include "tests/system/SystemRig.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

const RECT kFrame = {200, 150, 600, 450};  // 50 % x 50 % of 800 x 600

std::string Control(const char* name) {
    const char* folder = getenv("VELLOMAR_STALL_CONTROL");
    return std::string(folder ? folder : "") + "\\" + name;
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void SetFlag(const char* name, bool on) {
    std::string path = Control(name);
    if (on) {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    } else {
        DeleteFileA(path.c_str());
    }
}

bool FrameShowsBytes(const ScreenShot& shot) {
    for (int y = kFrame.top; y < kFrame.bottom; ++y)
        for (int x = kFrame.left; x < kFrame.right; ++x)
            if (shot.At(x, y) != 0xFFFFFF) return true;
    return false;
}

std::string ReadAll(const std::string& path) {
    std::string bytes;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    CloseHandle(file);
    return bytes;
}

// CPU seconds (user and system) of the saver's host process, read from the host's /proc
// through Z:: Wine's GetProcessTimes of another process counts only threads that ended.
// The process is the one whose command line starts with the module's path; -1 if none.
double CpuSeconds() {
    std::string module = SaverModulePath();
    for (char& c : module) c = (char)tolower((unsigned char)c);
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA("Z:\\proc\\*", &entry);
    if (find == INVALID_HANDLE_VALUE) return -1;
    double seconds = -1;
    do {
        std::string name = entry.cFileName;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string command = ReadAll("Z:\\proc\\" + name + "\\cmdline");
        command = command.substr(0, command.find(' '));
        for (char& c : command) c = (char)tolower((unsigned char)c);
        if (command.empty() || command.find(module.substr(2)) == std::string::npos) continue;
        std::string stat = ReadAll("Z:\\proc\\" + name + "\\stat");
        size_t paren = stat.rfind(')');
        if (paren == std::string::npos) continue;
        unsigned long long user = 0, system = 0;
        // After the name: state (3), then fields 4 to 13, then utime (14) and stime (15).
        const char* at = stat.c_str() + paren + 2;
        for (int field = 3; field < 14 && at; field++) at = strchr(at, ' ') ? strchr(at, ' ') + 1 : nullptr;
        if (at && sscanf(at, "%llu %llu", &user, &system) == 2) seconds = (double)(user + system) / 100;
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return seconds;
}

class SaverStall : public testing::Test {
protected:
    void SetUp() override {
        if (!getenv("VELLOMAR_STALL_CONTROL")) GTEST_SKIP() << "not run by with-stall-folder";
        CreateDirectoryA("c:\\temp", nullptr);
        DeleteFileA(kCapturePath);
    }
    void TearDown() override {
        SetFlag("stall", false);
        SetFlag("absent", false);
        EndSaver(&run);
    }
    SaverRun run;
};

}  // namespace

TEST_F(SaverStall, KeysAndTheEndAreAnsweredWhileAReadWaits) {
    TestSettings settings;
    settings.rows = "4";
    settings.delay = "20";
    settings.width = "50";
    settings.height = "50";
    ASSERT_TRUE(WriteSettings(settings));
    ASSERT_TRUE(StartSaver("/s", &run));
    ASSERT_TRUE(PumpUntil(5000, [&] { return FrameShowsBytes(CaptureScreen()); }));

    // The saver walks a drive this small again about once a second: then its read waits.
    SetFlag("stall", true);
    ASSERT_TRUE(PumpUntil(5000, [&] { return Exists(Control("stalled")); }));
    SendKey('P');
    ScreenShot held;
    EXPECT_TRUE(WaitForStill(200, 2000, &held)) << "P does not hold while the read waits";
    SendKey('C');
    std::string file;
    ASSERT_TRUE(WaitForCapture(400, 300, &file, 1000)) << "no capture while the read waits";
    EXPECT_EQ("", CheckCaptureAgainstScreen(file, held, kFrame));
    SendKey('R');
    Pump(100);
    ASSERT_TRUE(Exists(Control("stalled"))) << "the read ended before the key";

    // The window and the process go at once. (On the host, the kernel holds the thread in
    // the FUSE read that the folder has taken until the folder answers; the system
    // already counts the process as ended.)
    DWORD start = GetTickCount();
    SendKey('X');
    EXPECT_TRUE(PumpUntil(1000, [&] { return !IsWindow(run.window); })) << "the saver is still there 1 s after the key";
    printf("  the window went %lu ms after the key, the read still waiting\n", GetTickCount() - start);
    EXPECT_TRUE(WaitForExit(&run, 1000)) << "the process is still there 1 s after the key";
    printf("  the process ended %lu ms after the key\n", GetTickCount() - start);
    EXPECT_EQ(0u, ExitCode(run));
}

TEST_F(SaverStall, ADriveThatComesLaterShowsAndFewBytesCostLittle) {
    SetFlag("absent", true);
    TestSettings settings;
    settings.rows = "10000";
    settings.delay = "5";
    settings.width = "50";
    settings.height = "50";
    ASSERT_TRUE(WriteSettings(settings));
    ASSERT_TRUE(StartSaver("/s", &run));
    Pump(500);
    EXPECT_FALSE(FrameShowsBytes(CaptureScreen())) << "bytes of an empty drive";
    SetFlag("absent", false);
    EXPECT_TRUE(PumpUntil(4000, [&] { return FrameShowsBytes(CaptureScreen()); })) << "the drive never came up";
    SendKey('X');
    EXPECT_TRUE(WaitForExit(&run, 2000));
    EndSaver(&run);

    // One 3-byte file, and the same beside many empty files, a whole frame every 5 ms:
    // a walk per strip would take a core.
    for (int empties : {0, 3000}) {
        ASSERT_TRUE(TestDriveReset('U'));
        ASSERT_TRUE(TestMakeDir("U:\\d"));
        for (int i = 0; i < empties; i++) ASSERT_TRUE(TestWriteFile(("U:\\d\\" + std::to_string(i)).c_str(), ""));
        ASSERT_TRUE(TestWriteFile("U:\\three", "abc"));
        settings.drive = "U";
        ASSERT_TRUE(WriteSettings(settings));
        ASSERT_TRUE(StartSaver("/s", &run));
        ASSERT_TRUE(PumpUntil(5000, [&] { return FrameShowsBytes(CaptureScreen()); }));
        double cpu = CpuSeconds();
        ASSERT_GE(cpu, 0) << "the saver's process is not in /proc";
        Pump(2000);
        double share = (CpuSeconds() - cpu) / 2.0;
        printf("  %d empty files: %d %% of a core\n", empties, (int)(share * 100));
        EXPECT_LT(share, 0.6) << empties << " empty files";
        DWORD start = GetTickCount();
        SendKey('X');
        EXPECT_TRUE(WaitForExit(&run, 1000)) << "the key was not answered";
        EXPECT_LT(GetTickCount() - start, 1000u);
        EndSaver(&run);
    }
}
