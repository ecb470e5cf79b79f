// The two places of the settings file under Wine, against the real profile functions: what
// is read when the Windows folder's file, the user's own file or both are there, and where
// the dialog's save goes when one or both cannot be written. A folder in a file's place
// makes it unwritable even for root; a handle that shares no writing keeps a file from
// being written, one that shares nothing keeps it from being read too.
#include "core/SettingsStore.h"
#include "windows/SaveSettings.h"

#include "platform/testing/TestDrive.h"
#include "tests/platform/ProfileFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kNone = nullptr;
const char* const kBlocked = "blocked";
const char* const kFolderInPlace = "folder";

struct Places {
    std::string shared;      // C:\windows\vellomar.ini
    std::string userFolder;  // %APPDATA%\Vellomar
    std::string user;        // %APPDATA%\Vellomar\vellomar.ini
};

Places PlacesOf(const SettingsFile& file) {
    char windows[MAX_PATH];
    UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
    Places places;
    places.shared = std::string(windows, length) + "\\" + file.fileName;
    places.user = file.userFileName;
    places.userFolder = places.user.substr(0, places.user.find_last_of('\\'));
    return places;
}

void Remove(const std::string& path) {
    DeleteFileA(path.c_str());
    RemoveDirectoryA(path.c_str());
}

// Puts a file in place, a folder in its place (kBlocked), or nothing (kNone). The user's
// file is blocked by a file where its folder should be, or has a folder in its own place
// (kFolderInPlace).
::testing::AssertionResult Arrange(const Places& places, const char* shared, const char* user) {
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);  // the profile cache
    Remove(places.user);
    Remove(places.userFolder);
    Remove(places.shared);
    if (shared == kBlocked ? !CreateDirectoryA(places.shared.c_str(), nullptr)
                           : shared && !TestWriteFile(places.shared.c_str(), std::string(shared))) {
        return ::testing::AssertionFailure() << "cannot arrange " << places.shared;
    }
    bool arranged = true;
    if (user == kBlocked) {
        arranged = TestWriteFile(places.userFolder.c_str(), std::string());
    } else if (user) {
        arranged = CreateDirectoryA(places.userFolder.c_str(), nullptr) &&
                   (user == kFolderInPlace ? CreateDirectoryA(places.user.c_str(), nullptr)
                                           : TestWriteFile(places.user.c_str(), std::string(user)));
    }
    if (!arranged) {
        return ::testing::AssertionFailure() << "cannot arrange " << places.user;
    }
    return ::testing::AssertionSuccess();
}

std::string Text(const std::string& path) {
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);
    std::string text;
    return TestReadFile(path.c_str(), &text) ? text : "(none)";
}

std::string Values(const SaverSettings& s) {
    return std::string(1, s.Drive) + " " + std::to_string(s.Delay) + " " + std::to_string(s.Rows) +
           " " + std::to_string(s.Width) + " " + std::to_string(s.Height);
}

const char kSharedText[] = "[Vellomar]\r\nDrive=D\r\nDelay=100\r\nRows=3\r\nWidth=50\r\nHeight=60\r\n";
const char kSavedText[] = "[Vellomar]\r\nDrive=T\r\nDelay=250\r\nRows=4\r\nWidth=40\r\nHeight=30\r\n";

class SettingsPlaces : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = LoadSettingsFile(nullptr);
        ASSERT_NE('\0', file_.userFileName[0]) << "no APPDATA";
        places_ = PlacesOf(file_);
    }
    void TearDown() override { Arrange(places_, kNone, kNone); }

    SettingsFile file_ = {};
    Places places_;
};

// The user's file is named only where its whole path fits the path buffer, terminator
// included: "\\Vellomar\\vellomar.ini" adds 22 characters to %APPDATA%.
TEST(SettingsUserFile, NamedOnlyWhereThePathFits) {
    struct Restore {
        char value[MAX_PATH];
        ~Restore() { SetEnvironmentVariableA("APPDATA", value); }
    } saved;
    DWORD savedLength = GetEnvironmentVariableA("APPDATA", saved.value, MAX_PATH);
    ASSERT_TRUE(savedLength > 0 && savedLength < MAX_PATH);
    const std::string kTail = "\\Vellomar\\vellomar.ini";
    struct Case {
        int line;
        size_t length;  // of %APPDATA%, a folder "C:\aaa..."
        bool named;
    } cases[] = {
        {__LINE__, 4, true},
        {__LINE__, MAX_PATH - 1 - 22, true},  // the path is 259 characters
        {__LINE__, MAX_PATH - 22, false},
        {__LINE__, MAX_PATH - 1, false},
        {__LINE__, MAX_PATH, false},  // the variable itself does not fit
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        const std::string folder = "C:\\" + std::string(c.length - 3, 'a');
        ASSERT_TRUE(SetEnvironmentVariableA("APPDATA", folder.c_str()));
        const SettingsFile file = LoadSettingsFile(nullptr);
        EXPECT_EQ(c.named ? folder + kTail : std::string(), file.userFileName);
    }
}

TEST_F(SettingsPlaces, UserFileKeyByKeyBeforeTheWindowsFolders) {
    char appData[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("APPDATA", appData, MAX_PATH);
    EXPECT_EQ(std::string(appData, length) + "\\Vellomar\\vellomar.ini", places_.user);
    struct Case {
        int line;
        const char* shared;
        const char* user;
        const char* want;
    } cases[] = {
        {__LINE__, kNone, kNone, "C 5 1 80 100"},
        {__LINE__, kSharedText, kNone, "D 100 3 50 60"},
        {__LINE__, kNone, kSavedText, "T 250 4 40 30"},
        {__LINE__, kSharedText, kSavedText, "T 250 4 40 30"},
        // What the user's file lacks comes from the Windows folder's.
        {__LINE__, kSharedText, "[Vellomar]\r\nDelay=7\r\nWidth=0\r\n", "D 7 3 1 60"},
        {__LINE__, kSharedText, "[Other]\r\nDelay=7\r\n", "D 100 3 50 60"},
        // An empty Drive is the default drive wherever it stands.
        {__LINE__, kSharedText, "[Vellomar]\r\nDrive=\r\n", "C 100 3 50 60"},
        {__LINE__, "[Vellomar]\r\nDrive=\r\n", kNone, "C 5 1 80 100"},
        {__LINE__, kBlocked, kBlocked, "C 5 1 80 100"},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        ASSERT_TRUE(Arrange(places_, c.shared, c.user));
        EXPECT_EQ(c.want, Values(LoadSaverSettings(file_)));
    }
}

// The result says whether the next load finds what was saved: a save that reached the
// Windows folder's file alone succeeded where the user's file hides none of its keys.
TEST_F(SettingsPlaces, SaveGoesWhereTheNextLoadLooks) {
    const SaverSettings saved = {250, 4, 'T', 40, 30};
    const char* const kOldUser = "[Vellomar]\r\nDelay=9\r\nRows=9\r\n";
    const char* const kOtherUser = "[Other]\r\nDelay=9\r\n";
    // While the save runs, the user's file is held open by a handle that shares reading
    // alone (it cannot be written) or nothing (it cannot be read either).
    const DWORD kFree = ~0u, kNoWrites = FILE_SHARE_READ, kNoReads = 0;
    struct Case {
        int line;
        const char* shared;
        const char* user;
        DWORD userShare;
        int result;
        const char* sharedAfter;  // the file's text afterwards; null: as arranged
        const char* userAfter;
    } cases[] = {
        // The Windows folder's file where it can be written; no user file is made.
        {__LINE__, kNone, kNone, kFree, 1, kSavedText, "(none)"},
        {__LINE__, kSharedText, kNone, kFree, 1, kSavedText, "(none)"},
        // There, a user file gives up its section so that it hides nothing.
        {__LINE__, kSharedText, kOldUser, kFree, 1, kSavedText, ""},
        // One that cannot give it up hides nothing all the same where it holds none of
        // the keys: a folder, or a file without them.
        {__LINE__, kSharedText, kFolderInPlace, kFree, 1, kSavedText, "(none)"},
        {__LINE__, kSharedText, kOtherUser, kNoWrites, 1, kSavedText, nullptr},
        // Else the user's own file, its folder made.
        {__LINE__, kBlocked, kNone, kFree, 1, nullptr, kSavedText},
        {__LINE__, kBlocked, kOldUser, kFree, 1, nullptr,
         "[Vellomar]\r\nDelay=250\r\nRows=4\r\nDrive=T\r\nWidth=40\r\nHeight=30\r\n"},
        // Neither place: the Windows folder's keys written, but hidden by the user's, or
        // maybe hidden by a file that cannot be read.
        {__LINE__, kBlocked, kBlocked, kFree, -1, nullptr, nullptr},
        {__LINE__, kSharedText, kOldUser, kNoWrites, -1, kSavedText, nullptr},
        {__LINE__, kSharedText, kOldUser, kNoReads, -1, kSavedText, nullptr},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        ASSERT_TRUE(Arrange(places_, c.shared, c.user));
        std::string sharedBefore = Text(places_.shared), userBefore = Text(places_.user);
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.userShare != kFree) {
            held = CreateFileA(places_.user.c_str(), GENERIC_READ, c.userShare, nullptr,
                               OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(INVALID_HANDLE_VALUE, held) << "cannot hold " << places_.user;
        }
        EXPECT_EQ(c.result, SaveSaverSettings(file_, saved));
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_EQ(c.sharedAfter ? c.sharedAfter : sharedBefore, Text(places_.shared));
        EXPECT_EQ(c.userAfter ? c.userAfter : userBefore, Text(places_.user));
        if (c.result > 0) {
            EXPECT_EQ(Values(saved), Values(LoadSaverSettings(file_)));
        }
    }
}

}  // namespace
