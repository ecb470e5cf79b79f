#!/usr/bin/env python3
"""Makes a tree for the stream benchmark: small files of 0 to 8 KiB in nested folders,
some folders empty, plus a few large files.

    make_tree.py FOLDER FILES [LARGE_FILES [LARGE_MIB]]
"""
import os
import random
import sys


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    root, files = sys.argv[1], int(sys.argv[2])
    large = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    large_mib = int(sys.argv[4]) if len(sys.argv) > 4 else 64
    rng = random.Random(1234)
    noise = os.urandom(1 << 20)
    os.makedirs(root, exist_ok=False)

    # Folders three levels deep, about 40 files each; every seventh folder stays empty.
    folders = []
    per_folder = 40
    count = 0
    index = 0
    while count < files:
        path = os.path.join(root, "a%02d" % (index // 400), "b%02d" % (index // 20 % 20),
                            "c%02d" % (index % 20))
        os.makedirs(path, exist_ok=True)
        index += 1
        if index % 7 == 0:
            continue
        folders.append(path)
        for n in range(min(per_folder, files - count)):
            size = rng.randint(0, 8192)
            start = rng.randint(0, len(noise) - size)
            with open(os.path.join(path, "f%03d.bin" % n), "wb") as out:
                out.write(noise[start:start + size])
        count += min(per_folder, files - count)

    for n in range(large):
        with open(os.path.join(rng.choice(folders), "large%d.bin" % n), "wb") as out:
            for _ in range(large_mib):
                out.write(noise)


if __name__ == "__main__":
    main()
