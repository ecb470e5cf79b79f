// The configuration run of the real module: opening from the settings file, the
// full-frame box, the drive check, the limits applied on OK and the keys written.
#include "windows/resources/ResourceIds.h"
#include "tests/dialog/DialogDriver.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <string>

namespace {

const char kMessageCaption[] = "Vellomar";

std::string Settings(const char* drive, const char* delay, const char* rows, const char* width,
                     const char* height) {
    return std::string("[Vellomar]\r\nDrive=") + drive + "\r\nDelay=" + delay + "\r\nRows=" + rows +
           "\r\nWidth=" + width + "\r\nHeight=" + height + "\r\n";
}

std::string SettingsText() {
    std::string text;
    ReadSettingsFile(&text);
    return text;
}

class ConfigurationRun : public ::testing::Test {
protected:
    void SetUp() override { DeleteSettingsFile(); }
    void TearDown() override { EndSaver(&run_); }

    void Start(const char* arguments) {
        ASSERT_TRUE(StartConfiguration(arguments, &run_)) << "no \"Vellomar setup\" window";
        dialog_ = run_.window;
    }

    // The rows field, its label and the box in one state; `line` names the caller's step.
    void ExpectRowsState(int line, bool fullFrame, const char* shown) {
        const testing::ScopedTrace step(__FILE__, line, "");
        EXPECT_TRUE(PumpUntil(5000, [&] {
            return BoxChecked(dialog_, IDC_FULL_FRAME) == fullFrame &&
                   ControlText(dialog_, IDC_ROWS) == shown &&
                   ControlEnabled(dialog_, IDC_ROWS) == !fullFrame;
        })) << "box " << BoxChecked(dialog_, IDC_FULL_FRAME) << ", field \""
            << ControlText(dialog_, IDC_ROWS) << "\" enabled " << ControlEnabled(dialog_, IDC_ROWS);
        EXPECT_EQ(!fullFrame, ControlEnabled(dialog_, IDC_ROWS_LABEL));
    }

    void ClickBoxAndExpect(int line, bool fullFrame, const char* shown) {
        ClickControl(dialog_, IDC_FULL_FRAME);
        ExpectRowsState(line, fullFrame, shown);
    }

    // OK with a drive that fails the check: the error box owned by the dialog, then the
    // dialog still open once the box is dismissed.
    void ExpectInvalidDrive(const char* drive) {
        SCOPED_TRACE(std::string("drive field \"") + drive + "\"");
        ASSERT_TRUE(ReplaceFieldText(dialog_, IDC_DRIVE, drive));
        ClickControl(dialog_, IDOK);
        HWND box = WaitForProcessWindow(run_, kMessageCaption, 5000);
        ASSERT_TRUE(box != nullptr) << "no \"Invalid drive\" box";
        EXPECT_EQ(dialog_, GetWindow(box, GW_OWNER));
        EXPECT_EQ("Invalid drive", MessageBoxText(box));
        SendKey(VK_RETURN);
        ASSERT_TRUE(PumpUntil(5000, [&] { return !IsWindow(box); }));
        EXPECT_TRUE(IsWindowVisible(dialog_));
        ASSERT_TRUE(WaitForDialogInput()) << "the dialog did not get the focus back";
    }

    // The dialog is active again and one of its controls has the keyboard focus.
    bool WaitForDialogInput() {
        return PumpUntil(5000, [&] {
            HWND focus = FocusedControl(dialog_);
            return GetForegroundWindow() == dialog_ && IsWindowEnabled(dialog_) && focus &&
                   GetParent(focus) == dialog_;
        });
    }

    SaverRun run_ = {};
    HWND dialog_ = nullptr;
};

TEST_F(ConfigurationRun, OpensWithDefaultsAndOkWritesThemInOrder) {
    Start("/c");
    EXPECT_EQ("5", ControlText(dialog_, IDC_DELAY));
    ExpectRowsState(__LINE__, false, "1");
    EXPECT_EQ("C", ControlText(dialog_, IDC_DRIVE));
    EXPECT_EQ(80, SliderPosition(dialog_, IDC_WIDTH));
    EXPECT_EQ(100, SliderPosition(dialog_, IDC_HEIGHT));
    EXPECT_EQ(1, (int)SendDlgItemMessageA(dialog_, IDC_WIDTH, TBM_GETRANGEMIN, 0, 0));
    EXPECT_EQ(100, (int)SendDlgItemMessageA(dialog_, IDC_HEIGHT, TBM_GETRANGEMAX, 0, 0));
    EXPECT_NE(std::string::npos, ControlText(dialog_, IDC_ABOUT).find("Vellomar"));
    EXPECT_EQ(GetDlgItem(dialog_, IDC_DELAY), FocusedControl(dialog_));
    std::string none;
    EXPECT_FALSE(ReadSettingsFile(&none)) << "opening wrote the file";

    const char* picture = getenv("VELLOMAR_DIALOG_PICTURE");
    if (picture && *picture) {
        RedrawWindow(dialog_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Sleep(300);  // the dialog paints in its own process
        EXPECT_TRUE(SaveWindowPicture(dialog_, picture));
    }

    ClickControl(dialog_, IDOK);
    ASSERT_TRUE(WaitForExit(&run_, 10000));
    EXPECT_EQ(1u, ExitCode(run_));
    EXPECT_EQ(Settings("C", "5", "1", "80", "100"), SettingsText());
}

TEST_F(ConfigurationRun, FullFrameBoxRemembersTheRowsNumber) {
    ASSERT_TRUE(WriteSettingsFile(Settings("C", "5", "10000", "80", "100")));
    Start("");
    ExpectRowsState(__LINE__, true, "");
    ClickBoxAndExpect(__LINE__, false, "1");

    struct {
        int line;
        const char* typed;
        const char* restored;
    } const cases[] = {
        {__LINE__, "7", "7"},
        {__LINE__, "", "1"},
        {__LINE__, "abc", "1"},
        {__LINE__, "0", "1"},
        {__LINE__, "9999", "9999"},
        // Numbers the number state cannot show: the full-frame value and above, and one
        // too large for a signed Rows.
        {__LINE__, "12345", "1"},
        {__LINE__, "3000000000", "1"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(ReplaceFieldText(dialog_, IDC_ROWS, c.typed)) << "line " << c.line;
        ClickBoxAndExpect(c.line, true, "");
        ClickBoxAndExpect(c.line, false, c.restored);
    }

    // A number above the full-frame value, typed with the box unchecked, is stored as it
    // is; Delay below its minimum is stored as the minimum. Enter in an edit field is OK.
    ASSERT_TRUE(ReplaceFieldText(dialog_, IDC_ROWS, "12345"));
    ASSERT_TRUE(ReplaceFieldText(dialog_, IDC_DELAY, "2"));
    SendKey(VK_RETURN);
    ASSERT_TRUE(WaitForExit(&run_, 10000));
    EXPECT_EQ(1u, ExitCode(run_));
    EXPECT_EQ(Settings("C", "5", "12345", "80", "100"), SettingsText());

    // The next opening reads 12345 as a full frame; unchecking then brings back 1, since
    // 12345 cannot be shown in the number state.
    Start("/c");
    ExpectRowsState(__LINE__, true, "");
    ClickBoxAndExpect(__LINE__, false, "1");

    // The sliders move by keyboard; their mnemonics give them the focus.
    SendKeyWith(VK_MENU, 'W');
    ASSERT_TRUE(PumpUntil(5000, [&] { return FocusedControl(dialog_) == GetDlgItem(dialog_, IDC_WIDTH); }));
    SendKey(VK_LEFT);
    SendKey(VK_LEFT);
    SendKey(VK_LEFT);
    SendKey(VK_RIGHT);
    EXPECT_TRUE(PumpUntil(5000, [&] { return SliderPosition(dialog_, IDC_WIDTH) == 78; }))
        << SliderPosition(dialog_, IDC_WIDTH);
    SendKeyWith(VK_MENU, 'H');
    ASSERT_TRUE(PumpUntil(5000, [&] { return FocusedControl(dialog_) == GetDlgItem(dialog_, IDC_HEIGHT); }));
    for (int i = 0; i < 5; ++i) {
        SendKey(VK_UP);
    }
    EXPECT_TRUE(PumpUntil(5000, [&] { return SliderPosition(dialog_, IDC_HEIGHT) == 95; }))
        << SliderPosition(dialog_, IDC_HEIGHT);

    ASSERT_TRUE(ReplaceFieldText(dialog_, IDC_DELAY, "0"));
    ClickControl(dialog_, IDOK);
    ASSERT_TRUE(WaitForExit(&run_, 10000));
    EXPECT_EQ(1u, ExitCode(run_));
    EXPECT_EQ(Settings("C", "5", "1", "78", "95"), SettingsText());
}

TEST_F(ConfigurationRun, InvalidDriveKeepsTheDialogAndCancelWritesNothing) {
    const std::string before = Settings("C", "300", "4", "50", "60");
    ASSERT_TRUE(WriteSettingsFile(before));
    Start("/c");
    EXPECT_EQ("300", ControlText(dialog_, IDC_DELAY));
    ASSERT_TRUE(ReplaceFieldText(dialog_, IDC_DELAY, "1234"));
    ASSERT_TRUE(ReplaceFieldText(dialog_, IDC_ROWS, "9"));
    // Empty; a letter that names no drive; U:, mapped to an empty folder.
    for (const char* drive : {"", "q:", "u"}) {
        ExpectInvalidDrive(drive);
        EXPECT_EQ(before, SettingsText());
    }
    // The fields are as the user left them.
    EXPECT_EQ("1234", ControlText(dialog_, IDC_DELAY));
    EXPECT_EQ("9", ControlText(dialog_, IDC_ROWS));
    ClickControl(dialog_, IDCANCEL);
    ASSERT_TRUE(WaitForExit(&run_, 10000));
    EXPECT_EQ(0u, ExitCode(run_));
    EXPECT_EQ(before, SettingsText());
}

TEST_F(ConfigurationRun, EmptyDriveValueOpensAsCAndAnEmptyFieldIsRefused) {
    ASSERT_TRUE(WriteSettingsFile(Settings("", "100", "3", "10", "20")));
    Start("/c");
    EXPECT_EQ("C", ControlText(dialog_, IDC_DRIVE));
    ExpectInvalidDrive("");

    // T: is mapped to a folder holding one file; the lower-case letter is stored alone.
    HANDLE file = CreateFileA("T:\\entry", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    ASSERT_TRUE(ReplaceFieldText(dialog_, IDC_DRIVE, "t:"));
    ASSERT_TRUE(ReplaceFieldText(dialog_, IDC_DELAY, "40000"));
    ClickControl(dialog_, IDOK);
    ASSERT_TRUE(WaitForExit(&run_, 10000));
    EXPECT_EQ(1u, ExitCode(run_));
    EXPECT_EQ(Settings("t", "30000", "3", "10", "20"), SettingsText());
}

}  // namespace
