#!/usr/bin/python3
"""Prints the fields of each 18-byte TextChar record of a file, one record a line."""
import struct
import sys

RECORD = struct.Struct('<BBhBBhhihh')

with open(sys.argv[1], 'rb') as stream:
    data = stream.read()
for offset in range(0, len(data) - RECORD.size + 1, RECORD.size):
    print(*RECORD.unpack_from(data, offset))
