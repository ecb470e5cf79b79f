#!/usr/bin/python3
# A read-only FUSE folder that stands in for a drive that stops answering or is not
# there yet: python3 stall_folder.py MOUNT CONTROL [SECONDS]
#   MOUNT holds one file, "bytes", of 3000 bytes (byte i is i * 7 + i // 256, mod 256).
#   Flags are files in CONTROL, looked at by every request:
#   stall     every read of "bytes" waits (at most SECONDS, 3 unless given, or until the
#             flag is removed); CONTROL/stalled marks that a read is waiting.
#   absent    MOUNT is empty.
#   unlisted  every listing of MOUNT fails (EIO), as a disk whose folder cannot be read.
#   openwait  every open of MOUNT as a folder waits, as stall does; CONTROL/opening
#             marks that one is waiting.
# The requests that wait have been taken from the kernel: the thread that made them waits
# until they are answered, through any signal. Runs in the foreground until unmounted
# (fusermount3 -u MOUNT) or killed.
import errno
import os
import stat
import sys
import threading
import time

import fusepy

CONTENT = bytes((i * 7 + i // 256) % 256 for i in range(3000))


class StallFolder(fusepy.Operations):
    def __init__(self, control, seconds):
        self.control = control
        self.seconds = seconds
        self.lock = threading.Lock()
        self.waiting = {}  # marker name: requests waiting under it

    def flag(self, name):
        return os.path.exists(os.path.join(self.control, name))

    # Waits while the flag is there (at most self.seconds), with the marker there for as
    # long as any request waits under it.
    def wait_while(self, name, marker):
        path = os.path.join(self.control, marker)
        with self.lock:
            self.waiting[marker] = self.waiting.get(marker, 0) + 1
            open(path, "w").close()
        end = time.time() + self.seconds
        while self.flag(name) and time.time() < end:
            time.sleep(0.01)
        with self.lock:
            self.waiting[marker] -= 1
            if self.waiting[marker] == 0:
                os.unlink(path)

    def getattr(self, path, fh=None):
        now = time.time()
        if path == "/":
            return {"st_mode": stat.S_IFDIR | 0o555, "st_nlink": 2, "st_mtime": now, "st_ctime": now, "st_atime": now}
        if path == "/bytes" and not self.flag("absent"):
            return {"st_mode": stat.S_IFREG | 0o444, "st_nlink": 1, "st_size": len(CONTENT),
                    "st_mtime": now, "st_ctime": now, "st_atime": now}
        raise fusepy.FuseOSError(errno.ENOENT)

    def opendir(self, path):
        if self.flag("openwait"):
            self.wait_while("openwait", "opening")
        return 0

    def readdir(self, path, fh):
        if self.flag("unlisted"):
            raise fusepy.FuseOSError(errno.EIO)
        return [".", ".."] + ([] if self.flag("absent") else ["bytes"])

    def open(self, path, flags):
        if path != "/bytes" or self.flag("absent"):
            raise fusepy.FuseOSError(errno.ENOENT)
        return 0

    def read(self, path, size, offset, fh):
        if self.flag("stall"):
            self.wait_while("stall", "stalled")
        return CONTENT[offset:offset + size]


if __name__ == "__main__":
    # direct_io: every read reaches the folder, none is answered from the page cache.
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 3.0
    fusepy.FUSE(StallFolder(sys.argv[2], seconds), sys.argv[1], foreground=True, ro=True, direct_io=True)
