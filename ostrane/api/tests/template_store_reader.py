#!/usr/bin/python3
"""Reads a template folder on its own, byte by byte, and prints what it holds.

template_store_reader.py FOLDER
template_store_reader.py --fields DATAFILE

Prints "index SIZE TAG CAPACITY COUNTER states S0,S1,..." and per used slot
"data SLOT NAME name L fields F size ok|bad features ok|bad": size ok when the
data file is exactly its header, name, lines, field records and table
sections long; features ok when the index's feature tables hold the file's
line counts (kinds 0, 1, 2) and field count (kind 10).

With --fields, prints per field record of one data file "field N type T
language L mixed M direction D lines F dotted H,V blanks B kinds K,N" from its
attribute block, then per table section "section O ROWSxCOLUMNS K,N K,N ...".
"""
import os
import struct
import sys


def table_sections_end(data, at):
    while at < len(data):
        if len(data) - at < 6:
            return -1
        _, rows, columns = struct.unpack_from('<hhh', data, at)
        cells = 1 if (rows, columns) == (-1, -1) else rows * columns
        at += 6 + 4 * cells
    return at


def print_fields(path):
    with open(path, 'rb') as f:
        data = f.read()
    length, horizontal, vertical, fields = struct.unpack_from('<iiii', data, 0)
    at = 64 + length + 18 * horizontal + 10 * vertical
    for n in range(fields):
        block = data[at + n * 1730 + 1624:at + n * 1730 + 1682]
        language, = struct.unpack_from('<h', block, 11)
        kinds, table = struct.unpack_from('<hh', block, 50)
        print('field %d type %d language %d mixed %d direction %d lines %d dotted %d,%d blanks %d kinds %d,%d' % (
            n + 1, block[2], language, block[4], block[17], block[48], block[27], block[28], block[31], kinds, table))
    at += 1730 * fields
    while at + 6 <= len(data):
        ordinal, rows, columns = struct.unpack_from('<hhh', data, at)
        cells = 1 if (rows, columns) == (-1, -1) else rows * columns
        words = struct.unpack_from('<%dh' % (2 * cells), data, at + 6)
        print('section %d %dx%d %s' % (ordinal, rows, columns,
                                       ' '.join('%d,%d' % (words[i], words[i + 1]) for i in range(0, len(words), 2))))
        at += 6 + 4 * cells


def main():
    if sys.argv[1] == '--fields':
        print_fields(sys.argv[2])
        return
    folder = sys.argv[1]
    with open(os.path.join(folder, 'template.tbl'), 'rb') as f:
        index = f.read()
    tag = index[:20].rstrip(b'\0').decode('ascii')
    capacity, counter = struct.unpack_from('<ii', index, 20)
    states = index[276:276 + counter]
    print('index %d %s %d %d states %s' % (len(index), tag, capacity, counter, ','.join(str(s) for s in states)))
    for slot in range(counter):
        if states[slot] not in (0, 1):
            continue
        name = index[13776 + slot * 256:13776 + (slot + 1) * 256].split(b'\0')[0].decode('ascii')
        with open(os.path.join(folder, name), 'rb') as f:
            data = f.read()
        length, horizontal, vertical, fields = struct.unpack_from('<iiii', data, 0)
        records_end = 64 + length + 18 * horizontal + 10 * vertical + 1730 * fields
        size_ok = table_sections_end(data, records_end) == len(data)
        feature = [struct.unpack_from('<i', index, 576 + k * 1200 + slot * 4)[0] for k in range(11)]
        features_ok = feature[0] == horizontal and feature[1] == vertical and feature[2] == horizontal + vertical \
            and feature[10] == fields
        print('data %d %s name %d fields %d size %s features %s' % (
            slot, name, length, fields, 'ok' if size_ok else 'bad', 'ok' if features_ok else 'bad'))


if __name__ == '__main__':
    main()
