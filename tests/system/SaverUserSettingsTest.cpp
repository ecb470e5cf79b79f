// A standard user, whose Windows folder cannot be written: OK keeps the settings in the
// user's own file, and the next dialog and the next saver take them from there; where that
// file cannot be written either, a box says so and the dialog stays open.
#include "windows/resources/ResourceIds.h"
#include "tests/dialog/DialogDriver.h"
#include "tests/system/SystemRig.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string FileText(const std::string& path) {
    std::string text;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(none)";
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

class StandardUser : public ::testing::Test {
protected:
    void SetUp() override {
        // The rig is what the test is about: this user cannot make the Windows folder's file.
        HANDLE file = CreateFileA(SettingsFilePath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            DeleteFileA(SettingsFilePath().c_str());
            GTEST_SKIP() << "the Windows folder can be written: run as a standard user";
        }
        user_ = UserSettingsFilePath();
        ASSERT_FALSE(user_.empty());
        folder_ = user_.substr(0, user_.find_last_of('\\'));
    }
    void TearDown() override { EndSaver(&run_); }

    void Configure() {
        ASSERT_TRUE(StartConfiguration("/c", &run_)) << "no \"Vellomar setup\" window";
        dialog_ = run_.window;
    }

    std::string user_, folder_;
    SaverRun run_ = {};
    HWND dialog_ = nullptr;
};

TEST_F(StandardUser, OkWritesTheUsersFileAndTheNextDialogAndSaverUseIt) {
    Fixture fixture;
    ASSERT_TRUE(MakeFixture(&fixture));
    Configure();
    ASSERT_TRUE(ReplaceFieldText(dialog_, IDC_DRIVE, "T"));
    ASSERT_TRUE(ReplaceFieldText(dialog_, IDC_ROWS, "3"));
    ClickControl(dialog_, IDOK);
    ASSERT_TRUE(WaitForExit(&run_, 10000)) << "OK did not close the dialog";
    EXPECT_EQ(1u, ExitCode(run_));
    EXPECT_EQ("[Vellomar]\r\nDrive=T\r\nDelay=5\r\nRows=3\r\nWidth=80\r\nHeight=100\r\n", FileText(user_));
    EXPECT_EQ("(none)", FileText(SettingsFilePath()));

    Configure();
    EXPECT_EQ("T", ControlText(dialog_, IDC_DRIVE));
    EXPECT_EQ("3", ControlText(dialog_, IDC_ROWS));
    ClickControl(dialog_, IDCANCEL);
    ASSERT_TRUE(WaitForExit(&run_, 10000));

    // Drive T: and three rows a step, where the defaults would show drive C one row a step.
    ASSERT_TRUE(StartSaver("/s", &run_));
    const RECT frame = {80, 0, 720, 600};
    ScreenShot first = CaptureScreen();
    EXPECT_TRUE(PumpUntil(10000, [&] { return !SameInside(first, CaptureScreen(), frame); }))
        << "the frame does not move";
    SendKey('P');
    ScreenShot held;
    ASSERT_TRUE(WaitForStill(500, 10000, &held)) << "P does not hold";
    EXPECT_EQ("", CheckFrameAgainstStream(held, frame, 3, fixture.stream));
    SendKey('X');
    EXPECT_TRUE(WaitForExit(&run_, 10000));
}

TEST_F(StandardUser, NothingWritableGivesABoxAndTheDialogStaysOpen) {
    // A file where the user's folder should be: neither place can be written.
    DeleteFileA(user_.c_str());
    RemoveDirectoryA(folder_.c_str());
    HANDLE blocker = CreateFileA(folder_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, blocker);
    CloseHandle(blocker);

    Configure();
    ASSERT_TRUE(ReplaceFieldText(dialog_, IDC_DELAY, "250"));
    ClickControl(dialog_, IDOK);
    HWND box = WaitForProcessWindow(run_, "Vellomar", 5000);
    ASSERT_TRUE(box != nullptr) << "no box";
    EXPECT_EQ(dialog_, GetWindow(box, GW_OWNER));
    EXPECT_EQ("The settings cannot be saved: " + user_ + " cannot be written.", MessageBoxText(box));
    SendKey(VK_RETURN);
    ASSERT_TRUE(PumpUntil(5000, [&] { return !IsWindow(box); }));
    EXPECT_TRUE(IsWindowVisible(dialog_));
    EXPECT_EQ("250", ControlText(dialog_, IDC_DELAY));
    ASSERT_TRUE(PumpUntil(5000, [&] { return GetForegroundWindow() == dialog_; }));
    ClickControl(dialog_, IDCANCEL);
    ASSERT_TRUE(WaitForExit(&run_, 10000));
    EXPECT_EQ(0u, ExitCode(run_));
    EXPECT_EQ("(none)", FileText(SettingsFilePath()));
    DeleteFileA(folder_.c_str());
}

}  // namespace
