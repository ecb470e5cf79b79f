/*
 * Asks whether a folder opens without letting the caller hang on it, and puts the resulting codes
 * into words. CheckFolder starts a detached thread on a shared record and waits a limited time;
 * the thread stores its answer there and wakes the caller. Both then give up their hold on the
 * record, in either order.
 */
#include "linux/FolderCheck.h"
#include "linux/QuotedText.h"

#include "core/FileSource.h"
#include "linux/FolderWalk.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace {

// Shared by the caller and the thread, under `lock`; whichever lets go last frees it, so
// a caller that stopped waiting leaves the thread a record to answer into.
struct Check {
    std::mutex lock;
    std::condition_variable answered;
    int holders = 2;
    bool done = false;
    int error = 0;
    std::string folder;  // the thread's own copy
};

void LetGo(Check* check) {
    bool last;
    {
        std::lock_guard<std::mutex> held(check->lock);
        // The count is read under the lock but the record is deleted after it is released, since
        // the mutex is part of the record.
        last = --check->holders == 0;
    }
    if (last) {
        delete check;
    }
}

void Open(Check* check) {
    int fd = open(check->folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
    // A path that is neither a file nor a folder, such as a FIFO, gets FolderNotAFolder in place
    // of ENOTDIR.
    int error = fd < 0 ? FolderOpenProblem(check->folder.c_str(), errno) : 0;
    if (fd >= 0) {
        close(fd);
    }
    {
        std::lock_guard<std::mutex> held(check->lock);
        check->done = true;
        check->error = error;
        check->answered.notify_all();
    }
    LetGo(check);
}

}  // namespace

std::string FolderProblemText(int problem) {
    if (problem == 0) {
        return "";
    }
    if (problem == ENOENT) {
        return "there is no such folder";
    }
    // Also a path through a file ("notes.txt/x"): some part of it is a file.
    if (problem == ENOTDIR) {
        return "it is a file, not a folder";
    }
    if (problem == FolderNotAFolder) {
        return "it is not a folder";
    }
    if (problem == EACCES || problem == EPERM) {
        return "you have no permission to read it";
    }
    if (problem == FileSourceNoMemory) {
        return "not enough memory";
    }
    if (problem == FileSourceNothingToShow) {
        return "there is nothing to show in it";
    }
    // Codes below zero are not errno values, so one without words of its own above reads as an I/O
    // error.
    return strerror(problem > 0 ? problem : EIO);
}

std::string FolderRefusalText(const std::string& folder, int error) {
    if (error == ENOENT) {
        return "there is no folder " + QuotedText(folder);
    }
    if (error == ENOTDIR) {
        return QuotedText(folder) + " is a file, not a folder";
    }
    if (error == FolderNotAFolder) {
        return QuotedText(folder) + " is not a folder";
    }
    return "cannot read the folder " + QuotedText(folder) + ": " + FolderProblemText(error);
}

int CheckFolder(const std::string& folder, int waitMs, int* error) {
    Check* check = new (std::nothrow) Check;
    if (!check) {
        return -1;
    }
    try {
        check->folder = folder;
        std::thread(Open, check).detach();
    } catch (...) {
        // No thread runs if this is reached, so the record is deleted directly; LetGo would only
        // lower holders from 2 to 1 and leak it.
        delete check;
        return -1;
    }
    int result = 0;
    {
        std::unique_lock<std::mutex> held(check->lock);
        // The predicate covers an answer given before the wait began, as well as spurious wakeups.
        // On a timeout the caller's error stays untouched.
        if (check->answered.wait_for(held, std::chrono::milliseconds(waitMs), [&] { return check->done; })) {
            *error = check->error;
            result = 1;
        }
    }
    // Called after the scope above has released the lock, because LetGo takes it again.
    LetGo(check);
    return result;
}
