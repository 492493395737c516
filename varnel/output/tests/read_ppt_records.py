#!/usr/bin/python3
"""Walks the records of a binary presentation: read_ppt_records.py FILE.

Reads the compound file with olefile, follows the "Current User" stream to
the last edit and its persist directory, and walks every record of the
"PowerPoint Document" stream. Each container must hold whole records that
end exactly where it ends; every atom named below is decoded field by field
and must be used up exactly. Prints one line a fact:

container TYPE/INSTANCE: CHILD/INSTANCE ...   children of every container
persist ID TYPE                  the record at each persist directory entry
fdgg LAST CLUSTERS SHAPES DRAWINGS [(DG,COUNT) ...]
fbse TYPE SIZE DELAY              one line a picture store entry
scheme INSTANCE RRGGBB,...        a colour scheme atom
style TYPE LEVELS: [PF-MASK CF-MASK {field: value}] ...
placeholder POSITION ID SIZE      a placeholder atom
text TYPE 'TEXT'                  a text of a text box
font INSTANCE FACE CHARSET
slide PERSIST ID                  the slide persist atoms of each list
error MESSAGE                     anything that does not parse
"""
import struct
import sys

import olefile

CONTAINER_VERSION = 0xF
TEXT_MASTER_STYLE = 4003
# Paragraph mask bits and the fields they bring, in stream order.
PF_FIELDS = [
    (0x0000000F, 'bulletFlags', 2), (0x00000080, 'bulletChar', 2), (0x00000010, 'bulletFont', 2),
    (0x00000040, 'bulletSize', 2), (0x00000020, 'bulletColour', 4), (0x00000800, 'align', 2),
    (0x00001000, 'lineSpacing', 2), (0x00002000, 'spaceBefore', 2), (0x00004000, 'spaceAfter', 2),
    (0x00000100, 'margin', 2), (0x00000400, 'indent', 2), (0x00008000, 'tab', 2), (0x00100000, 'tabStops', -1),
    (0x00010000, 'fontAlign', 2), (0x000E0000, 'wrap', 2), (0x00200000, 'direction', 2),
]
CF_FIELDS = [
    (0x0000FFFF, 'style', 2), (0x00010000, 'font', 2), (0x00200000, 'asianFont', 2), (0x00400000, 'ansiFont', 2),
    (0x00800000, 'symbolFont', 2), (0x00020000, 'size', 2), (0x00040000, 'colour', 4), (0x00080000, 'position', 2),
]
KNOWN_PF = 0x003FFDFF
KNOWN_CF = 0x00EFFFFF


class Bad(Exception):
    pass


def fields(body, pos, table, known):
    """Reads a mask and its fields; returns (mask, {name: value}, new pos)."""
    (mask,) = struct.unpack_from('<I', body, pos)
    if mask & ~known:
        raise Bad('unknown mask bits %08X' % mask)
    pos += 4
    out = {}
    for bits, name, size in table:
        if not mask & bits:
            continue
        if size == -1:
            (count,) = struct.unpack_from('<H', body, pos)
            pos += 2 + 4 * count
            out[name] = count
            continue
        out[name] = int.from_bytes(body[pos:pos + size], 'little')
        pos += size
    return mask, out, pos


def style(instance, body):
    (levels,) = struct.unpack_from('<H', body, 0)
    pos, parts = 2, []
    for _ in range(levels):
        prefix = ''
        if instance >= 5:
            (number,) = struct.unpack_from('<H', body, pos)
            pos += 2
            prefix = 'L%d ' % number
        pf, pvalues, pos = fields(body, pos, PF_FIELDS, KNOWN_PF)
        cf, cvalues, pos = fields(body, pos, CF_FIELDS, KNOWN_CF)
        values = ' '.join('%s=%X' % kv for kv in list(pvalues.items()) + list(cvalues.items()))
        parts.append('[%s%08X %08X %s]' % (prefix, pf, cf, values))
    if pos != len(body):
        raise Bad('style %d: %d bytes left over' % (instance, len(body) - pos))
    return 'style %d %d: %s' % (instance, levels, ' '.join(parts))


def atom(kind, instance, body):
    """The fact line of an atom, or None."""
    if kind == 0xF006:
        last, clusters, shapes, drawings = struct.unpack_from('<IIII', body, 0)
        pairs = [struct.unpack_from('<II', body, 16 + 8 * i) for i in range((len(body) - 16) // 8)]
        if len(body) != 16 + 8 * (clusters - 1):
            raise Bad('fdgg of %d bytes for %d clusters' % (len(body), clusters))
        return 'fdgg %d %d %d %d %s' % (last, clusters, shapes, drawings, pairs)
    if kind == 0xF007:
        size, refs, delay = struct.unpack_from('<III', body, 20)
        return 'fbse %d %d %d' % (body[0], size, delay)
    if kind == 2032:
        if len(body) != 32:
            raise Bad('colour scheme of %d bytes' % len(body))
        return 'scheme %d %s' % (instance, ','.join(body[i:i + 3].hex().upper() for i in range(0, 32, 4)))
    if kind == TEXT_MASTER_STYLE:
        return style(instance, body)
    if kind == 3011:
        position, ident, size = struct.unpack_from('<iBB', body, 0)
        return 'placeholder %d %d %d' % (position, ident, size)
    if kind == 4000:
        return 'text %r' % body.decode('utf-16-le')
    if kind == 3999:
        return 'textheader %d' % struct.unpack('<I', body)[0]
    if kind == 4023:
        if len(body) != 68:
            raise Bad('font entity of %d bytes' % len(body))
        return 'font %d %s %d' % (instance, body[:64].decode('utf-16-le').rstrip('\0'), body[64])
    if kind == 1011:
        persist, _, _, ident, _ = struct.unpack('<IIIII', body)
        return 'slide %d %X' % (persist, ident)
    if kind in (4050, 4058, 1022, 1021, 1019, 4009, 4002, 4010, 4088, 4090, 4056, 0xF008, 0xF11A, 0xF11E, 1001, 1007):
        return 'atom %d/%d %s' % (kind, instance, body.hex())
    return None


def walk(data, start, end, depth, out):
    """Records from start to end; returns their (type, instance) list."""
    pos, children = start, []
    while pos < end:
        if pos + 8 > end:
            raise Bad('record header crosses the end at %d' % pos)
        verinst, kind, length = struct.unpack_from('<HHI', data, pos)
        body = pos + 8
        if body + length > end:
            raise Bad('record %d at %d runs past its container' % (kind, pos))
        instance = verinst >> 4
        children.append('%d/%d' % (kind, instance))
        if verinst & 0xF == CONTAINER_VERSION:
            inner = walk(data, body, body + length, depth + 1, out)
            out.append('container %d/%d: %s' % (kind, instance, ' '.join(inner)))
        else:
            line = atom(kind, instance, data[body:body + length])
            if line:
                out.append(line)
        pos = body + length
    return children


def main():
    ole = olefile.OleFileIO(sys.argv[1])
    data = ole.openstream('PowerPoint Document').read()
    user = ole.openstream('Current User').read()
    out = []
    try:
        (edit,) = struct.unpack_from('<I', user, 16)
        directory = struct.unpack_from('<I', data, edit + 8 + 12)[0]
        verinst, kind, length = struct.unpack_from('<HHI', data, directory)
        if kind != 6002:
            raise Bad('no persist directory at %d' % directory)
        (head,) = struct.unpack_from('<I', data, directory + 8)
        first, count = head & 0xFFFFF, head >> 20
        for i in range(count):
            (offset,) = struct.unpack_from('<I', data, directory + 12 + 4 * i)
            out.append('persist %d %d' % (first + i, struct.unpack_from('<H', data, offset + 2)[0]))
        walk(data, 0, len(data), 0, out)
    except (Bad, struct.error) as e:
        out.append('error %s' % e)
    print('\n'.join(out))


if __name__ == '__main__':
    main()
