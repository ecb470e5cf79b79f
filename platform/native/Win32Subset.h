// The part of the Win32 API that the portable core uses, declared for a POSIX host and
// implemented in this folder. Types have the sizes and layouts of their 32-bit Windows
// counterparts where the core writes them to files or relies on their width.
#pragma once

#include <stddef.h>
#include <stdint.h>

#define WINAPI

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef DWORD* LPDWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint64_t ULONGLONG;
typedef int INT;
typedef unsigned int UINT;
typedef char CHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef void* LPVOID;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef size_t SIZE_T;

typedef void* HANDLE;
typedef int HFILE;
struct NativeModule;
typedef NativeModule* HINSTANCE;

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define HFILE_ERROR ((HFILE)-1)

#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define FILE_ATTRIBUTE_OFFLINE 0x00001000

#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_NO_MORE_FILES 18
#define ERROR_READ_FAULT 30
#define ERROR_SHARING_VIOLATION 32
#define ERROR_INVALID_PARAMETER 87
#define ERROR_NEGATIVE_SEEK 131
#define ERROR_ENVVAR_NOT_FOUND 203
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_TIMEOUT 1460

#define OF_READ 0x0000

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

#define HEAP_ZERO_MEMORY 0x00000008

#define INFINITE 0xFFFFFFFF

#define BI_RGB 0

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;

typedef struct _WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA;

// The 40-byte header of a device-independent bitmap, as it is laid out in a file.
typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

// The 14-byte file header of a bitmap file: packed to 2 bytes as on Windows.
#pragma pack(push, 2)
typedef struct tagBITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
} BITMAPFILEHEADER;
#pragma pack(pop)

static_assert(sizeof(WIN32_FIND_DATAA) == 320, "WIN32_FIND_DATAA layout");
static_assert(sizeof(RECT) == 16, "RECT layout");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER layout");
static_assert(sizeof(BITMAPFILEHEADER) == 14, "BITMAPFILEHEADER layout");

// Last error, per thread as on Windows.
DWORD GetLastError(void);
void SetLastError(DWORD error);

// Directory listing. Paths are backslash paths beginning "X:" for a drive letter that the
// native layer maps to a host folder; the one pattern is "folder\*.*", every entry.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* findData);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* findData);
BOOL FindClose(HANDLE find);

// Files, in the 16-bit-compatible HFILE family, opened for reading (OF_READ) only.
HFILE _lopen(LPCSTR path, int mode);
LONG _llseek(HFILE file, LONG offset, int origin);
LONG _hread(HFILE file, LPVOID buffer, LONG count);
HFILE _lclose(HFILE file);
// The size of an open file: the low 32 bits as the result, the high ones through `high`.
// An HFILE stands for its handle as (HANDLE)(INT_PTR)file.
DWORD GetFileSize(HANDLE file, DWORD* high);

// The process heap.
HANDLE GetProcessHeap(void);
LPVOID HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, LPVOID memory);

// Private profile files. A bare file name is kept in the per-user settings folder (see
// NativeProfile.h), where the platform keeps it in the Windows directory. Natively only
// the test layer writes one (platform/testing/NativeProfileWriter.cpp): the Linux program
// reads its settings and never writes them, and a shipped program that called the writer
// would not link.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR out,
                               DWORD outSize, LPCSTR fileName);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
// Not the platform's: while held (true), a profile file is read once and its bytes serve
// every key asked of it until the hold ends (false) or the file is written through the
// profile functions, for a caller that reads its settings key by key at the start and
// not again (NativeProfile.cpp).
void NativeHoldProfiles(bool hold);
// Not the platform's: true when a regular file is at the profile file's place but is
// longer than NativeSmallFileLimit, so that the profile functions read it as no file; its
// path is then in `path` (cut to `pathSize`), for a caller that tells the user.
bool NativeProfileTooLong(LPCSTR fileName, char* path, DWORD pathSize);

// The process's Windows environment. The native layer has none: every name is unset
// (ERROR_ENVVAR_NOT_FOUND). Its bare-name profile files are per-user already, so the
// settings store looks for no second, per-user place here.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);

// String resources of the program, from the same table the Windows resource script uses.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferSize);

// Threads, their lock and their wake-up (NativeThreads.cpp, over POSIX threads).
//
// A thread runs `start(parameter)` until it returns; its result is not kept. Its handle
// stands for it until CloseHandle, which lets the thread run on and end by itself (it
// detaches it); a handle never closed keeps what the system holds for the thread, as on
// the platform. CreateThread takes no security attributes (null), a stack size of 0 (the
// system's) or more, and flags 0 only; it fails with null and the last error
// (ERROR_NOT_ENOUGH_MEMORY when the system has no thread to give, ERROR_INVALID_PARAMETER
// for flags or attributes it does not take). CloseHandle knows thread handles alone.
struct _SECURITY_ATTRIBUTES;
typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);
BOOL CloseHandle(HANDLE handle);

// A lock held by one thread at a time (exclusive only; not recursive), and a condition
// that threads wait on with such a lock held. Both hold the host's own records in place:
// their size and alignment are checked against them where they are implemented. A record
// of zero bytes is ready for use, as the platform's INIT values are (the host's own
// static initialisers are all zero bytes too); Initialize* makes one so again.
typedef struct _RTL_SRWLOCK {
    alignas(8) unsigned char opaque[40];
} SRWLOCK, *PSRWLOCK;
typedef struct _RTL_CONDITION_VARIABLE {
    alignas(8) unsigned char opaque[48];
} CONDITION_VARIABLE, *PCONDITION_VARIABLE;
#define SRWLOCK_INIT {{0}}
#define CONDITION_VARIABLE_INIT {{0}}

void InitializeSRWLock(PSRWLOCK lock);
void AcquireSRWLockExclusive(PSRWLOCK lock);
void ReleaseSRWLockExclusive(PSRWLOCK lock);

void InitializeConditionVariable(PCONDITION_VARIABLE condition);
// Lets go of `lock` (held exclusively: flags 0, no other) and waits until the condition
// is woken or `milliseconds` have passed on the monotonic clock (INFINITE: no limit),
// then takes the lock again. TRUE when woken, which may also happen with no wake call;
// FALSE with ERROR_TIMEOUT when the time ran out (or ERROR_INVALID_PARAMETER for other
// flags, the lock untouched).
BOOL SleepConditionVariableSRW(PCONDITION_VARIABLE condition, PSRWLOCK lock, DWORD milliseconds, ULONG flags);
void WakeConditionVariable(PCONDITION_VARIABLE condition);
void WakeAllConditionVariable(PCONDITION_VARIABLE condition);

// Milliseconds on the monotonic clock since some fixed point: differences are times.
ULONGLONG GetTickCount64(void);

// Adds or takes one atomically, with a full barrier; the new value.
LONG InterlockedIncrement(LONG volatile* value);
LONG InterlockedDecrement(LONG volatile* value);
