// One pass over a drive as a sequence of open, non-empty files.
#include "core/FileCursor.h"

#include <string.h>

FileCursor* CursorCreate(char drive) {
    FileCursor* cursor = (FileCursor*)HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(FileCursor));
    if (!cursor) {
        return nullptr;
    }
    cursor->file = HFILE_ERROR;
    cursor->path[0] = drive;
    cursor->path[1] = ':';
    cursor->path[2] = 0;
    cursor->walker = WalkerCreate(cursor->path, "");
    if (!cursor->walker) {
        return CursorDestroy(cursor);
    }
    return cursor;
}

// Files are opened with _lopen rather than OpenFile: OpenFile copies the path into the
// 128-byte buffer of its OFSTRUCT and refuses every longer path, while _lopen opens any
// path the file system takes.
int OpenNonEmptyFile(HFILE* file, const char* path, LONG* size) {
    *file = _lopen(path, OF_READ);
    if (*file == HFILE_ERROR) {
        *size = 0;
        DWORD error = GetLastError();
        return error > 0 && error <= 0x7fffffff ? -(int)error : -1;
    }
    *size = _llseek(*file, 0, FILE_END);
    _llseek(*file, 0, FILE_BEGIN);
    // _llseek answers with the low 32 bits only: a file of 4 GiB and 3,000 bytes would
    // pass for one of 3,000. The high part, from the handle behind the HFILE, shows a
    // file too large for the size to be held. A failed measurement counts as empty too
    // (its low part, all ones, could not be a size that fits either).
    DWORD high = 0;
    if (GetFileSize((HANDLE)(INT_PTR)*file, &high) == INVALID_FILE_SIZE || high != 0) {
        *size = 0;
    }
    if (*size > 0) {
        return 1;
    }
    _lclose(*file);
    *file = HFILE_ERROR;
    return 0;
}

int CursorNextFile(FileCursor* cursor, LONG* size) {
    if (!cursor || !size || cursor->exhausted) {
        return 0;
    }
    for (;;) {
        // The walker leaves the buffer untouched when it ends without a further file, and
        // a path it writes is never empty.
        cursor->path[0] = 0;
        int result = WalkerNextFile(cursor->walker, cursor->path, CursorPathSize);
        cursor->exhausted = result == 0 ? 1 : 0;
        if (result < 0) {
            return result;
        }
        if (cursor->file != HFILE_ERROR) {
            _lclose(cursor->file);
            cursor->file = HFILE_ERROR;
        }
        if (cursor->path[0] == 0) {
            return 0;
        }
        // A file the listing shows empty is not opened: under Wine its open, the first use of
        // its handle and its close are three round trips to the wineserver, for no bytes.
        // One that has grown since it was listed is read by the next pass, as one that grew
        // just after its open would be. A listed size above 0 is only a hint: what counts is
        // the size measured on the open file, which the stream's bytes follow. A file link
        // is opened whatever its listed size: NTFS lists the link's own, 0, and the open
        // reads through the link to its target (Wine lists the target's size).
        bool mayHoldBytes = cursor->walker->listedSize != 0 || cursor->walker->listedLink;
        if (mayHoldBytes && OpenNonEmptyFile(&cursor->file, cursor->path, size) == 1) {
            return 1;
        }
        if (cursor->exhausted) {
            return 0;
        }
    }
}

int CursorRead(FileCursor* cursor, void* buffer, int count) {
    if (!cursor) {
        return 0;
    }
    return _hread(cursor->file, buffer, count);
}

FileCursor* CursorDestroy(FileCursor* cursor) {
    if (!cursor) {
        return nullptr;
    }
    cursor->walker = WalkerDestroy(cursor->walker);
    if (cursor->file != HFILE_ERROR) {
        _lclose(cursor->file);
    }
    HeapFree(GetProcessHeap(), 0, cursor);
    return nullptr;
}
