// The saver over a drive whose file names are not all in the ANSI code page: Cyrillic,
// CJK, emoji and Latin-1 names, a Cyrillic folder, a name of 255 bytes of UTF-8, and a
// sparse file of 4 GiB + 3,000 bytes. Every file's bytes come in listing order; the large
// file's never do. Read back through the capture of a held full-frame step.
#include "tests/system/SystemRig.h"

#include "platform/testing/TestDrive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The test program keeps code page 1252 (it has no manifest): names go through the
// wide calls, written here in UTF-8.
std::wstring Wide(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, &wide[0], n);
    return wide;
}

bool WriteWide(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr) &&
              written == bytes.size();
    return CloseHandle(file) && ok;
}

// One pass of the stream as the saver must give it: the non-empty files below `folder`
// in the platform's listing order, depth first, skipping those in `left out`.
void AppendPass(const std::wstring& folder, const std::vector<std::wstring>& leftOut,
                std::string* pass, std::vector<std::wstring>* files) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = folder + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            AppendPass(path, leftOut, pass, files);
            continue;
        }
        bool skip = false;
        for (const std::wstring& out : leftOut) skip = skip || out == path;
        if (skip) continue;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        char chunk[65536];
        DWORD got = 0;
        while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) pass->append(chunk, got);
        CloseHandle(file);
        files->push_back(path);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

TEST(SaverNames, EveryNameIsShownAndFilesOf4GiBAreNot) {
    ASSERT_TRUE(TestDriveReset('T'));
    std::string cjk255;
    for (int i = 0; i < 85; i++) cjk255 += "\xe8\xaa\x9e";  // U+8A9E, 3 bytes each
    struct Entry {
        const char* what;
        std::string path;  // UTF-8 below T:
        size_t size;
    } entries[] = {
        {"Latin", "a_plain.bin", 1201},
        {"Cyrillic", "b_\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82.bin", 1302},
        {"CJK", "c_\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.bin", 1403},
        {"emoji", "d_\xf0\x9f\x98\x80.bin", 1504},
        {"Latin-1", "f_caf\xc3\xa9.bin", 1605},
        {"in a Cyrillic folder", "\xd0\xb6\\g.bin", 1706},
        // 255 bytes: as long as a host name can be; its path takes more than 260 bytes.
        {"255 bytes of CJK in the Cyrillic folder", "\xd0\xb6\\" + cjk255, 1807},
    };
    ASSERT_TRUE(CreateDirectoryW(Wide("T:\\\xd0\xb6").c_str(), nullptr));
    uint32_t seed = 7;
    for (const Entry& e : entries) {
        ASSERT_TRUE(WriteWide(Wide("T:\\" + e.path), Bytes(e.size, seed++))) << e.what;
    }
    // Sparse: 4 GiB of nothing after 3,000 bytes that must never be shown.
    const std::string bigHead = Bytes(3000, 99);
    ASSERT_TRUE(TestMakeSparseFile("T:\\e_big.bin", (1ull << 32) + 3000, bigHead));

    std::string pass;
    std::vector<std::wstring> files;
    AppendPass(L"T:", {L"T:\\e_big.bin"}, &pass, &files);
    ASSERT_EQ(7u, files.size()) << "the test's own listing lost a file";

    // A 102 x 76 frame replaced whole at every step: 308-byte rows, 23,408 bytes a step,
    // more than a pass of the drive.
    TestSettings settings;
    settings.rows = "10000";
    settings.width = "10";
    settings.height = "10";
    ASSERT_TRUE(WriteSettings(settings));
    CreateDirectoryA("c:\\temp", nullptr);
    DeleteFileA(kCapturePath);
    SaverRun run;
    ASSERT_TRUE(StartSaver("/s", &run));
    Pump(500);
    SendKey('P');
    Pump(500);
    SendKey('C');
    const size_t image = 308 * 76;
    std::string file;
    ASSERT_TRUE(PumpUntil(10000, [&] {
        return TestReadFile(kCapturePath, &file) && file.size() == 54 + image;
    })) << "no capture of " << 54 + image << " bytes, have " << file.size();
    SendKey('X');
    EXPECT_TRUE(WaitForExit(&run, 10000));
    EndSaver(&run);

    std::string bits = file.substr(54);
    ASSERT_GT(bits.size(), pass.size());
    EXPECT_EQ(std::string::npos, bits.find(bigHead.substr(0, 16))) << "bytes of the 4 GiB file";
    size_t start = (pass + pass).find(bits.substr(0, pass.size()));
    ASSERT_NE(std::string::npos, start) << "the capture is not the drive's files in listing order";
    std::string cycle;
    while (cycle.size() < start + bits.size()) cycle += pass;
    EXPECT_TRUE(cycle.compare(start, bits.size(), bits) == 0)
        << "the capture leaves the stream of the drive's files";
}

}  // namespace
