#!/usr/bin/env python3
"""Writes a ZIP that is the same, byte for byte, wherever it is made.

usage: make_zip.py OUTPUT EPOCH FILE...

Each FILE, a path relative to the current folder, is stored under that name in the order
given, dated EPOCH (seconds since 1970, UTC), as a file anyone may read, with no owner, access
time or permissions of the machine that made it.
"""
import sys
import time
import zipfile


def main():
    output, epoch, *names = sys.argv[1:]
    # A ZIP's dates start in 1980.
    stamp = max(time.gmtime(int(epoch))[:6], (1980, 1, 1, 0, 0, 0))
    with zipfile.ZipFile(output, "w") as archive:
        for name in names:
            entry = zipfile.ZipInfo(name, stamp)
            entry.create_system = 3  # Unix, whatever the host, so the mode below is read
            entry.external_attr = 0o100644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(name, "rb") as source:
                archive.writestr(entry, source.read(), compresslevel=9)


if __name__ == "__main__":
    main()
