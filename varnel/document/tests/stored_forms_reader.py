#!/usr/bin/python3
"""Reads the page model's stored files from the offsets of their formats,
apart from the program's readers, and prints name=value lines.

  stored_forms_reader.py text PATH      page text file
  stored_forms_reader.py flt PATH       page table file
  stored_forms_reader.py recovery PATH  page store block of the recovery state
  stored_forms_reader.py work PATH      OCR work file
"""
import hashlib
import struct
import sys


def text_page(data):
    pos = 260
    (zones,) = struct.unpack_from('<h', data, pos)
    pos += 2
    for z in range(zones):
        number, left, top, right, bottom = struct.unpack_from('<hiiii', data, pos)
        print(f'zone{z}={number},{left},{top},{right},{bottom}')
        pos += 18
    (rects,) = struct.unpack_from('<h', data, pos)
    print(f'rects={rects}')
    pos += 2 + 16 * rects
    (values,) = struct.unpack_from('<h', data, pos)
    print(f'values={values}')
    pos += 2 + 2 * values
    header = data[pos:pos + 184]
    (count,) = struct.unpack_from('<h', header, 0)
    face = header[50:82].split(b'\0')[0].decode('ascii')
    (input_mode,) = struct.unpack_from('<h', header, 173)
    page_id, engine = struct.unpack_from('<Hh', header, 180)
    print(f'records={count}')
    print(f'face1={face}')
    print(f'input_mode={input_mode}')
    print(f'page_id={page_id}')
    print(f'engine={engine}')
    caret, sel_start, sel_end = struct.unpack_from('<HHH', header, 12)
    print(f'caret={caret}')
    print(f'selection={sel_start},{sel_end}')
    print(f'modified={header[175]}')
    pos += 184
    chars = []
    for i in range(count):
        lead, code, rect = struct.unpack_from('<BBh', data, pos + 18 * i)
        chars.append(f'{lead:02x}{code:02x}:{rect}')
    print('text=' + ' '.join(chars))
    print(f'trailing={len(data) - pos - 18 * count}')


def table_file(data):
    pos = 0
    (cells,) = struct.unpack_from('<h', data, pos)
    pos += 2
    print(f'cells={cells}')
    for c in range(cells):
        table, row, column, dw, dh = struct.unpack_from('<hhhhh', data, pos)
        (border,) = struct.unpack_from('<i', data, pos + 14)
        left, top, link = struct.unpack_from('<hhh', data, pos + 36)
        print(f'cell{c}={table},{row},{column} {dw}x{dh} at {left},{top} link {link} border {border:08x}')
        pos += 54
    (areas,) = struct.unpack_from('<h', data, pos)
    pos += 2
    print(f'areas={areas}')
    for a in range(areas):
        seq, cls, direction, size, l, t, r, b, lang, heading = struct.unpack_from('<hhhhiiiiii', data, pos)
        print(f'area{a}={seq} {chr(cls)} {direction} {size} {l},{t},{r},{b} {lang} {heading}')
        pos += 32
    (separators,) = struct.unpack_from('<h', data, pos)
    pos += 2
    print(f'separators={separators}')
    for s in range(separators):
        print(f'separator{s}=' + ','.join(str(v) for v in struct.unpack_from('<iiiiii', data, pos)))
        pos += 24
    print(f'trailing={len(data) - pos}')


def recovery(data):
    count, current = struct.unpack_from('<Hh', data, 0)
    print(f'count={count}')
    print(f'current={current}')
    for e in range(count):
        base = 4 + 580 * e
        page_id, results, text_id, width, height, dpi, status = struct.unpack_from('<hhhhhhh', data, base)
        image = data[base + 16:base + 276].split(b'\0')[0].decode('utf-8')
        source = data[base + 276:base + 536].split(b'\0')[0].decode('utf-8')
        kind, rotation = struct.unpack_from('<hh', data, base + 554)
        multi, binarize = struct.unpack_from('<ii', data, base + 560)
        print(f'entry{e}={page_id} {results} {text_id} {width}x{height} {dpi} {status} kind {kind} rot {rotation} '
              f'multi {multi} bin {binarize}')
        print(f'image{e}={image}')
        print(f'source{e}={source}')
    print(f'trailing={len(data) - 4 - 580 * count}')


def work_file(data):
    magic, version, zero, count = struct.unpack_from('<3sBBH', data, 0)
    print(f'magic={magic.decode("ascii")}')
    print(f'version={version}')
    print(f'zero={zero}')
    print(f'pages={count}')
    pos = 7
    for p in range(count):
        size, total = struct.unpack_from('<ii', data, pos)
        entry = data[pos + 8:pos + 588]
        page_id, results, text_id, width, height, dpi = struct.unpack_from('<hhhhhh', entry, 0)
        name = entry[16:276].split(b'\0')[0].decode('utf-8')
        (multi,) = struct.unpack_from('<i', entry, 560)
        sizes = struct.unpack_from('<9i', data, pos + 588)
        print(f'record{p}={size} {total}')
        print(f'entry{p}={page_id} {results} {text_id} {width}x{height} {dpi} multi {multi}')
        print(f'name{p}={name}')
        print(f'sizes{p}=' + ','.join(str(s) for s in sizes))
        part = pos + 624
        for slot, n in enumerate(sizes):
            if n:
                print(f'md5_{p}_{slot + 1}=' + hashlib.md5(data[part:part + n]).hexdigest())
            if slot == 2 and n:
                text = data[part:part + n]
                tpos = 260
                (zones,) = struct.unpack_from('<h', text, tpos)
                tpos += 2 + 18 * zones
                (rects,) = struct.unpack_from('<h', text, tpos)
                tpos += 2 + 16 * rects
                (records,) = struct.unpack_from('<h', text, tpos)
                tpos += 184
                chars = []
                for i in range(records):
                    lead, code = struct.unpack_from('<BB', text, tpos + 18 * i)
                    chars.append(f'{lead:02x}{code:02x}')
                print(f'text{p}=' + ' '.join(chars))
                print(f'text_trailing{p}={len(text) - tpos - 18 * records}')
            part += n
        pos += total
    print(f'trailing={len(data) - pos}')


def main():
    kind, path = sys.argv[1], sys.argv[2]
    with open(path, 'rb') as f:
        data = f.read()
    {'text': text_page, 'flt': table_file, 'recovery': recovery, 'work': work_file}[kind](data)


if __name__ == '__main__':
    main()
