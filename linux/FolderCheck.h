// Whether the folder can be opened, asked on a thread of its own: an open of a folder
// that does not answer (a FUSE or network file system whose server has stopped) waits
// as long as the server does, and once the server has taken the request even a signal
// does not end the wait. The caller waits for the answer only as long as it chooses.
#pragma once

#include <string>

// 1 with why `folder` cannot be opened as a folder stored through `error` (errno; 0 when
// it can); 0 when no answer came within `waitMs` (the thread is left in its open, and
// ends once the open returns); -1 when no thread could be had.
int CheckFolder(const std::string& folder, int waitMs, int* error);

// What the window and standard error say of the reader's problem with the folder
// (SaverModelReadProblem: errno, or the stream's own codes), or "" for none: a path that
// names nothing, one that names a file, a folder the user may not read and one with
// nothing to show are each told in words of their own.
std::string FolderProblemText(int problem);
// The line a standalone start that cannot open `folder` (errno `error`, not 0) ends with.
std::string FolderRefusalText(const std::string& folder, int error);
