#!/usr/bin/python3
"""Reads a character-kind catalogue on its own and prints what it holds.

char_kind_reader.py INDEX_FILE

Prints "count N last L" and, per entry, "NUMBER TITLE SIZE TARGETS": the
title decoded from Shift-JIS, the size of the entry's table file beside the
index ("Charkind" and the number in five digits; -1 when it is missing) and
the target codes in hex, comma-separated ("-" for none). Exits 1 when the
index is not a whole one (its size is not the header and N entries).
"""
import os
import struct
import sys

FIRST_CODE = 0x8141
ENTRY = 257


def main():
    path = sys.argv[1]
    with open(path, 'rb') as f:
        data = f.read()
    count, last = struct.unpack_from('<hh', data, 0)
    if count < 0 or len(data) != 4 + count * ENTRY:
        print('bad size %d for %d entries' % (len(data), count))
        return 1
    print('count %d last %d' % (count, last))
    folder = os.path.dirname(path)
    for i in range(count):
        at = 4 + i * ENTRY
        (number,) = struct.unpack_from('<h', data, at)
        title = data[at + 2:at + ENTRY].split(b'\0', 1)[0].decode('cp932')
        table = os.path.join(folder, 'Charkind%05d' % number)
        size, targets = -1, '-'
        if os.path.exists(table):
            with open(table, 'rb') as f:
                codes = f.read()
            size = len(codes)
            on = ['%X' % (FIRST_CODE + k) for k, b in enumerate(codes) if b]
            targets = ','.join(on) if on else '-'
        print('%d %s %d %s' % (number, title, size, targets))
    return 0


if __name__ == '__main__':
    sys.exit(main())
