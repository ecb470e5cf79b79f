// The listing and file calls that the stream relies on, one table for both builds: under
// Wine it checks the platform, natively our own layer against the same expectations.
#include "platform/Platform.h"
#include "platform/testing/TestDrive.h"

#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Names come back in the order the platform returns them, with a backslash added to directories so
// that a row can tell the two kinds apart. The list alone cannot tell an empty root from a missing
// folder, so endError receives the code that ended the listing, whether the first call failed or a
// later one found no more.
std::vector<std::string> Listing(const char* pattern, DWORD* endError) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    // A marker, so that a call that fails without setting an error shows up as a mismatch instead
    // of passing on an older code.
    SetLastError(0xdeadbeef);
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
        *endError = GetLastError();
        return names;
    }
    do {
        std::string name = data.cFileName;
        bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        names.push_back(directory ? name + "\\" : name);
        SetLastError(0xdeadbeef);
    } while (FindNextFileA(find, &data));
    *endError = GetLastError();
    // Closed only after the error has been read, since this call could replace it.
    EXPECT_TRUE(FindClose(find));
    return names;
}

// Opens with _lopen, or with OpenFile, which only the platform has: the native layer gives
// the stream's one call, _lopen, so OpenFile's rows run under Wine alone. OpenFile also
// reports a failure in its OFSTRUCT, through `openFileError`.
HFILE Open(const std::string& path, bool useOpenFile, WORD* openFileError) {
#if defined(_WIN32)
    if (useOpenFile) {
        OFSTRUCT info;
        HFILE file = OpenFile(path.c_str(), &info, OF_READ);
        *openFileError = info.nErrCode;
        return file;
    }
#endif
    // openFileError stays untouched on this path, so the caller looks at it only in OpenFile rows.
    return _lopen(path.c_str(), OF_READ);
}

}  // namespace

TEST(PlatformFiles, ListingsAndTheirErrors) {
    ASSERT_TRUE(TestDriveReset('T'));
    DWORD error = 0;
    // A drive root has no . and .. entries, so with nothing on it even the first call finds no
    // match.
    EXPECT_TRUE(Listing("T:\\*.*", &error).empty());
    EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, error);  // an empty root
    // sub gets f and inner, which with the two dot entries makes four names; inner has the dot
    // entries alone.
    ASSERT_TRUE(TestMakeDir("T:\\sub"));
    ASSERT_TRUE(TestWriteFile("T:\\sub\\f", "x"));
    ASSERT_TRUE(TestMakeDir("T:\\sub\\inner"));
    struct Case {
        int line;
        const char* pattern;
        std::vector<std::string> first;  // the listing's first names, in order
        size_t count;
        DWORD error;
    } cases[] = {
        {__LINE__, "T:\\*.*", {"sub\\"}, 1, ERROR_NO_MORE_FILES},
        {__LINE__, "T:\\sub\\*.*", {".\\", "..\\"}, 4, ERROR_NO_MORE_FILES},
        {__LINE__, "T:\\sub\\inner\\*.*", {".\\", "..\\"}, 2, ERROR_NO_MORE_FILES},
        {__LINE__, "T:\\missing\\*.*", {}, 0, ERROR_PATH_NOT_FOUND},
        {__LINE__, "Q:\\*.*", {}, 0, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        std::vector<std::string> names = Listing(c.pattern, &error);
        EXPECT_EQ(c.count, names.size());
        EXPECT_EQ(c.error, error);
        // Bounded by both sizes, so a listing that is too short fails on its count above and is
        // not indexed past its end.
        for (size_t i = 0; i < c.first.size() && i < names.size(); i++) {
            EXPECT_EQ(c.first[i], names[i]) << i;
        }
    }
}

TEST(PlatformFiles, ListingsTellFileSizes) {
    // The stream passes over a file listed empty without opening it.
    ASSERT_TRUE(TestDriveReset('T'));
    ASSERT_TRUE(TestWriteFile("T:\\empty", ""));
    ASSERT_TRUE(TestWriteFile("T:\\one", "x"));
    ASSERT_TRUE(TestWriteFile("T:\\ten", "0123456789"));
    // This size needs both halves: 2^32 + 5 is high 1 and low 5, so a listing that dropped the
    // high half would show a file of 5 bytes.
    ASSERT_TRUE(TestMakeSparseFile("T:\\huge", (1ull << 32) + 5, "head"));
    ASSERT_TRUE(TestMakeDir("T:\\dir"));
    std::map<std::string, std::pair<DWORD, DWORD>> listed;
    WIN32_FIND_DATAA data;
    // Filled before each call, so that a size field the call leaves unset reads 0x5a5a5a5a, not a
    // zero that fits the empty file or a value left from the entry before.
    memset(&data, 0x5a, sizeof data);
    HANDLE find = FindFirstFileA("T:\\*.*", &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            listed[data.cFileName] = {data.nFileSizeHigh, data.nFileSizeLow};
        }
        memset(&data, 0x5a, sizeof data);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    struct Case {
        int line;
        const char* name;
        DWORD high, low;
    } cases[] = {
        {__LINE__, "empty", 0, 0},
        {__LINE__, "one", 0, 1},
        {__LINE__, "ten", 0, 10},
        {__LINE__, "huge", 1, 5},
    };
    EXPECT_EQ(4u, listed.size());
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, c.name);
        // Asserted before the lookups, because operator[] would insert a pair of zeros for a
        // missing name, and the row for the empty file would accept it.
        ASSERT_EQ(1u, listed.count(c.name));
        EXPECT_EQ(c.high, listed[c.name].first);
        EXPECT_EQ(c.low, listed[c.name].second);
    }
}

TEST(PlatformFiles, OpensAndReads) {
    ASSERT_TRUE(TestDriveReset('T'));
    // "T:\" and a name: whole paths of 127 and 128 characters.
    std::string path127 = "T:\\" + std::string(124, 'a');
    // OFSTRUCT keeps the path in 128 bytes, terminator included, so 127 characters are the most
    // OpenFile can take. _lopen fills no such record and must open the longer path.
    std::string path128 = "T:\\" + std::string(125, 'b');
    ASSERT_TRUE(TestWriteFile(path127.c_str(), "0123456789"));
    ASSERT_TRUE(TestWriteFile(path128.c_str(), "0123456789"));
    ASSERT_TRUE(TestMakeDir("T:\\dir"));
    struct Case {
        int line;
        std::string path;
        bool useOpenFile;
        WORD error;  // 0: opens
    } cases[] = {
#if defined(_WIN32)
        {__LINE__, path127, true, 0},
        {__LINE__, path128, true, ERROR_INVALID_DATA},
        {__LINE__, "T:\\missing", true, ERROR_FILE_NOT_FOUND},
#endif
        {__LINE__, path128, false, 0},
        {__LINE__, "T:\\missing", false, ERROR_FILE_NOT_FOUND},
        {__LINE__, "T:\\dir", false, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        const testing::ScopedTrace row(__FILE__, c.line, "");
        WORD openFileError = 0;
        SetLastError(0xdeadbeef);
        HFILE file = Open(c.path, c.useOpenFile, &openFileError);
        if (c.error) {
            EXPECT_EQ(HFILE_ERROR, file);
            EXPECT_EQ((DWORD)c.error, GetLastError());
            if (c.useOpenFile) {
                EXPECT_EQ(c.error, openFileError);
            }
            continue;
        }
        // Asserted, since the calls below need an open file; a failure here ends the test and
        // skips the remaining rows.
        ASSERT_NE(HFILE_ERROR, file);
        // _llseek returns the new position, so the seek to the end gives the length, and the seek
        // back leaves the reads starting at 0.
        EXPECT_EQ(10, _llseek(file, 0, FILE_END));
        EXPECT_EQ(0, _llseek(file, 0, FILE_BEGIN));
        // Zeroed, so that the ten bytes read are followed by the terminator the string comparison
        // needs.
        char bytes[16] = {};
        EXPECT_EQ(4, _hread(file, bytes, 4));
        EXPECT_EQ(6, _hread(file, bytes + 4, 16));  // short at the end
        EXPECT_EQ(0, _hread(file, bytes, 16));
        EXPECT_STREQ("0123456789", bytes);
        EXPECT_EQ(0, _lclose(file));
    }
}
