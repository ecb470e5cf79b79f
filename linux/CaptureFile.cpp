/*
 * Turns the held frame into a bitmap file in two stages: all the checks come first, then headers
 * and pixel rows go to a temporary file that is renamed over the target. The folder is opened
 * once, and the check, the create, the rename and the cleanup all work relative to that
 * descriptor, so they stay in one folder even if its path changes meanwhile. Failures come back as
 * 0 with a reason, which ends up in the line on standard error.
 */
#include "linux/CaptureFile.h"
#include "linux/QuotedText.h"

#include "core/FrameCapture.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// New files beside the path get a name of their own; a name taken (by a capture that
// was cut short) is passed over for the next.
const int kNameTries = 100;

// A write may take fewer bytes than asked, so the rest is offered again from where it stopped. A
// return of 0 counts as failure, since retrying it could loop forever.
bool WriteAll(int fd, const BYTE* bytes, size_t count) {
    while (count > 0) {
        ssize_t done = write(fd, bytes, count);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        bytes += done;
        count -= (size_t)done;
    }
    return true;
}

const char* WhatItIs(mode_t mode) {
    switch (mode & S_IFMT) {
        case S_IFLNK:
            return "a symbolic link is there";
        case S_IFDIR:
            return "a folder is there";
        case S_IFIFO:
            return "a FIFO is there";
        default:
            return "something that is no file is there";
    }
}

// Returns 0 so that a caller can store the reason and fail in one statement.
int Refuse(std::string* why, const std::string& reason) {
    *why = reason;
    return 0;
}

}  // namespace

int WriteCaptureTarget(void* target, const BYTE* bits, int width, int height) {
    CaptureTarget* capture = (CaptureTarget*)target;
    return WriteCaptureFile(capture->path, bits, width, height, &capture->why);
}

int WriteCaptureFile(const std::string& path, const BYTE* bits, int width, int height, std::string* why) {
    if (!bits) {
        return Refuse(why, "there is no picture");
    }
    BYTE headers[kFrameBMPHeaderSize];
    int imageSize = FrameBMPHeaders(headers, width, height);
    if (imageSize < 0) {
        return Refuse(why, "the picture is too large");
    }
    size_t slash = path.rfind('/');
    // "a.bmp" gives folder "." and name "a.bmp"; "/a.bmp" gives "/", because cutting at slash 0
    // would leave an empty path; "/x/a.bmp" gives "/x".
    std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        return Refuse(why, "it names no file");
    }
    // The folder is the user's choice and is followed as named; only the last name is
    // ours to be careful with.
    int folder = open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return Refuse(why, strerror(errno));
    }
    struct stat info;
    // A failed look is no refusal: usually the name is simply free, and other trouble shows when
    // the new file is created.
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(info.st_mode)) {
        close(folder);
        return Refuse(why, WhatItIs(info.st_mode));
    }
    std::string temporary;
    int fd = -1;
    for (int i = 0; i < kNameTries && fd < 0; i++) {
        temporary = "." + name + "." + std::to_string(getpid()) + "-" + std::to_string(i);
        fd = openat(folder, temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        // Saved first, because close may change errno.
        int error = errno;
        close(folder);
        return Refuse(why, strerror(error));
    }
    bool written = WriteAll(fd, headers, sizeof headers) && WriteAll(fd, bits, (size_t)imageSize);
    // A write that returned 0 need not have set errno, so EIO stands in when it is 0.
    int error = written ? 0 : errno ? errno : EIO;
    // Some file systems report a failed write only at close, so this must pass before the rename;
    // an earlier error is kept.
    if (close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlinkat(folder, temporary.c_str(), 0);
    }
    close(folder);
    return written ? 1 : Refuse(why, strerror(error));
}

int CaptureHeldFrame(SaverModel* model, const std::string& path, bool messageShown) {
    CaptureTarget target = {path, ""};
    int written = 0;
    if (messageShown) {
        target.why = "the window shows a message, not the picture";
    } else {
        written = SaverModelCapture(model, WriteCaptureTarget, &target);
    }
    if (written > 0) {
        fprintf(stderr, "vellomar: the held frame was written to %s\n", EscapedText(path).c_str());
    } else {
        fprintf(stderr, "vellomar: the held frame was not written to %s: %s\n", EscapedText(path).c_str(),
                target.why.c_str());
    }
    return written;
}
