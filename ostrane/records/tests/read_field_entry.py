#!/usr/bin/python3
"""Reads one field entry of a field-list section, with its recognition records
and lines, from the offsets of the field file's format, and prints every value
as name=value lines. Written apart from the library's serialiser so that the
two can be compared."""
import struct
import sys


def main(path):
    data = open(path, 'rb').read()
    out = []

    def put(name, value):
        out.append(f'{name}={value}')

    (count,) = struct.unpack_from('<i', data, 0)
    put('section.count', count)
    pos = 4
    names32 = ['left', 'top', 'right', 'bottom', 'order', 'column', 'cellLeft', 'cellTop', 'cellWidth',
               'cellHeight']
    for name, v in zip(names32, struct.unpack_from('<10i', data, pos)):
        put(name, v)
    names16 = ['hAlign', 'vAlign', 'mergeGroup', 'borderTop', 'borderRight', 'borderBottom', 'borderLeft',
               'lineWeight', 'weightTop', 'weightRight', 'weightBottom', 'weightLeft', 'charWidth', 'charHeight',
               'charGap', 'lineHeight', 'meanScore', 'laidOut']
    for name, v in zip(names16, struct.unpack_from('<18h', data, pos + 40)):
        put(name, v)
    attr = pos + 76
    put('attr.fixedArea', data[attr + 1])
    put('attr.areaType', data[attr + 2])
    put('attr.language', struct.unpack_from('<h', data, attr + 11)[0])
    put('attr.option13', struct.unpack_from('<h', data, attr + 13)[0])
    put('attr.direction', data[attr + 17])
    put('attr.class', chr(data[attr + 18]))
    put('attr.fixedChars', data[attr + 37])
    put('attr.directionFlag3', struct.unpack_from('<h', data, attr + 40)[0])
    put('attr.userPatterns', struct.unpack_from('<I', data, attr + 44)[0])
    put('attr.lineFeedMode', data[attr + 48])
    put('attr.charKinds', ','.join(map(str, struct.unpack_from('<2h', data, attr + 50))))
    put('attr.layoutChoice2', data[attr + 55])
    put('attr.layoutChoice3', struct.unpack_from('<h', data, attr + 56)[0])
    lines, cells, recgs, exclusions = struct.unpack_from('<4i', data, pos + 134)
    put('lines', lines)
    put('cells', cells)
    put('recgs', recgs)
    put('exclusions', exclusions)
    pos += 150

    def recg(prefix, at):
        box = struct.unpack_from('<4i', data, at)
        codes = struct.unpack_from('<10H', data, at + 16)
        scores = struct.unpack_from('<10h', data, at + 36)
        cand = data[at + 56:at + 66]
        cand_count, seg_mark, value, flags = struct.unpack_from('<4h', data, at + 66)
        put(prefix + '.box', ','.join(map(str, box)))
        put(prefix + '.codes', ','.join(map(hex, codes)))
        put(prefix + '.scores', ','.join(map(str, scores)))
        put(prefix + '.candBytes', ','.join(map(str, cand)))
        put(prefix + '.candCount', cand_count)
        put(prefix + '.segMark', seg_mark)
        put(prefix + '.value', value)
        put(prefix + '.charFlags', flags)
        return at + 74

    for i in range(recgs):
        pos = recg(f'recg{i}', pos)
    for i in range(lines):
        box = struct.unpack_from('<4i', data, pos)
        n_text, n_chars = struct.unpack_from('<2i', data, pos + 16)
        put(f'line{i}.box', ','.join(map(str, box)))
        put(f'line{i}.lastLine', data[pos + 24])
        put(f'line{i}.flag', data[pos + 25])
        put(f'line{i}.values', ','.join(map(str, struct.unpack_from('<8h', data, pos + 26))))
        pos += 42
        for j in range(n_text):
            pos = recg(f'line{i}.text{j}', pos)
        for j in range(n_chars):
            pos = recg(f'line{i}.chars{j}', pos)
    put('bytes.left', len(data) - pos)
    print('\n'.join(out))


if __name__ == '__main__':
    main(sys.argv[1])
