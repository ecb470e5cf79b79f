#!/usr/bin/python3
# A read-only FUSE folder that stands in for a drive that stops answering or is not
# there yet: python3 stall_folder.py MOUNT CONTROL [SECONDS]
#   MOUNT holds one file, "bytes", of 3000 bytes (byte i is i * 7 + i // 256, mod 256).
#   While CONTROL/stall exists, every read of it waits (at most SECONDS, 3 unless given,
#   or until the flag is removed), and CONTROL/stalled marks that a read is waiting.
#   While CONTROL/absent exists, MOUNT is empty.
# Runs in the foreground until unmounted (fusermount3 -u MOUNT) or killed.
import errno
import os
import stat
import sys
import time

import fusepy

CONTENT = bytes((i * 7 + i // 256) % 256 for i in range(3000))


class StallFolder(fusepy.Operations):
    def __init__(self, control, seconds):
        self.control = control
        self.seconds = seconds

    def flag(self, name):
        return os.path.exists(os.path.join(self.control, name))

    def getattr(self, path, fh=None):
        now = time.time()
        if path == "/":
            return {"st_mode": stat.S_IFDIR | 0o555, "st_nlink": 2, "st_mtime": now, "st_ctime": now, "st_atime": now}
        if path == "/bytes" and not self.flag("absent"):
            return {"st_mode": stat.S_IFREG | 0o444, "st_nlink": 1, "st_size": len(CONTENT),
                    "st_mtime": now, "st_ctime": now, "st_atime": now}
        raise fusepy.FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        return [".", ".."] + ([] if self.flag("absent") else ["bytes"])

    def open(self, path, flags):
        if path != "/bytes" or self.flag("absent"):
            raise fusepy.FuseOSError(errno.ENOENT)
        return 0

    def read(self, path, size, offset, fh):
        if self.flag("stall"):
            marker = os.path.join(self.control, "stalled")
            open(marker, "w").close()
            end = time.time() + self.seconds
            while self.flag("stall") and time.time() < end:
                time.sleep(0.01)
            os.unlink(marker)
        return CONTENT[offset:offset + size]


if __name__ == "__main__":
    # direct_io: every read reaches the folder, none is answered from the page cache.
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 3.0
    fusepy.FUSE(StallFolder(sys.argv[2], seconds), sys.argv[1], foreground=True, ro=True, direct_io=True)
