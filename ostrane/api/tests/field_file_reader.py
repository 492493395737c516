#!/usr/bin/python3
"""Reads a whole field file from the offsets of its format, apart from the
library's reader, and prints what it found as name=value lines: the name,
the value, the areas, the record counts of every section of the result and
of the ten history slots, the history counters and the bytes left over."""
import struct
import sys

FLD_IMAGE = 158
RECG = 74
LINE = 42
ENTRY = 150
SECTIONS = ['block', 'horz', 'vert', 'input', 'erased']


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, fmt):
        values = struct.unpack_from('<' + fmt, self.data, self.pos)
        self.pos += struct.calcsize('<' + fmt)
        return values

    def skip(self, n):
        if self.pos + n > len(self.data):
            raise ValueError(f'short file at {self.pos}')
        self.pos += n


def section(r, tally):
    """A field-list section; tally counts fields, lines and records."""
    (count,) = r.take('i')
    for _ in range(count):
        start = r.pos
        r.skip(ENTRY)
        lines, cells, recgs, exclusions = struct.unpack_from('<4i', r.data, start + 134)
        tally['fields'] += 1
        tally['recgs'] += recgs
        r.skip(recgs * RECG)
        for _ in range(lines):
            tally['lines'] += 1
            n_text, n_chars = struct.unpack_from('<2i', r.data, r.pos + 16)
            r.skip(LINE)
            tally['recgs'] += n_text + n_chars
            r.skip((n_text + n_chars) * RECG)
        if exclusions > 0:
            section(r, tally)
        if cells > 0:
            section(r, tally)
    return count


def result(r, prefix, out):
    for name in SECTIONS:
        tally = {'fields': 0, 'lines': 0, 'recgs': 0}
        top = section(r, tally)
        out.append(f'{prefix}.{name}={top}/{tally["fields"]}/{tally["lines"]}/{tally["recgs"]}')


def main(path):
    r = Reader(open(path, 'rb').read())
    out = []
    (length,) = r.take('h')
    name = r.data[r.pos:r.pos + max(length, 0)]
    r.skip(max(length, 0))
    out.append('name=' + name.decode('latin-1'))
    out.append('value=%d' % r.take('h'))
    (areas,) = r.take('h')
    out.append(f'areas={areas}')
    for i in range(areas):
        left, top, right, bottom = struct.unpack_from('<4i', r.data, r.pos + 4)
        r.skip(FLD_IMAGE)
        (exclusions,) = r.take('h')
        r.skip(exclusions * FLD_IMAGE)
        out.append(f'area{i}={left},{top},{right},{bottom} exclusions {exclusions}')
    result(r, 'result', out)
    count, position = r.take('2h')
    out.append(f'history={count},{position}')
    for slot in range(10):
        result(r, f'slot{slot}', out)
    out.append(f'bytes.left={len(r.data) - r.pos}')
    print('\n'.join(out))


if __name__ == '__main__':
    main(sys.argv[1])
