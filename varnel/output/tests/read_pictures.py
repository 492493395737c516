#!/usr/bin/python3
"""Prints the pictures a file carries, one a line: read_pictures.py FILE.

picture FORMAT WIDTHxHEIGHT   a picture, decoded by PIL

A .ppt presentation gives the blips of its "Pictures" stream, a .xls
workbook those of the picture store in its "Book" stream, an Ichitaro
document the bitmaps embedded under "EmbedItems" (behind a 32-byte
header), and an Office package (.pptx, .xlsx, .docx) its media files.
"""
import io
import struct
import sys
import zipfile

BLIPS = {0xF01A, 0xF01B, 0xF01C, 0xF01D, 0xF01E, 0xF01F, 0xF029, 0xF02A}
# Blip instances with a second 16-byte identifier.
TWO_IDS = {0x3D5, 0x217, 0x543, 0x46B, 0x6E1, 0x7A9, 0x6E3, 0x6E5}


def records(data, start=0, end=None):
    """The drawing records from start to end: (instance, type, body) for
    atoms, and the atoms of containers (version 15) in order."""
    end = len(data) if end is None else end
    pos = start
    while pos + 8 <= end:
        verinst, kind, length = struct.unpack_from('<HHI', data, pos)
        body = pos + 8
        if verinst & 0xF == 0xF:
            yield verinst >> 4, kind, None
            yield from records(data, body, min(end, body + length))
        else:
            yield verinst >> 4, kind, data[body:body + length]
        pos = body + length


def blip_bytes(instance, body):
    """The picture file a blip record holds."""
    return body[(33 if instance in TWO_IDS else 17):]


def blips(data):
    """Every picture file among the records of data: blips on their own or
    embedded in picture store entries."""
    out = []
    for instance, kind, body in records(data):
        if kind == 0xF007 and body is not None and len(body) > 36:
            out.extend(blips(body[36:]))
        elif kind in BLIPS and body is not None:
            out.append(blip_bytes(instance, body))
    return out


def biff(book):
    """The BIFF records of a workbook stream: (type, body), CONTINUE records
    joined to the record they continue."""
    pos, out = 0, []
    while pos + 4 <= len(book):
        kind, length = struct.unpack_from('<HH', book, pos)
        body = book[pos + 4:pos + 4 + length]
        pos += 4 + length
        if kind == 0x003C and out:
            out[-1] = (out[-1][0], out[-1][1] + body)
        else:
            out.append((kind, body))
    return out


def bitmap_file(dib):
    """A packed bitmap (header, colour table, rows) as a BMP file."""
    size, bits, used = struct.unpack_from('<I', dib)[0], struct.unpack_from('<H', dib, 14)[0], \
        struct.unpack_from('<I', dib, 32)[0]
    colours = used or (1 << bits if bits <= 8 else 0)
    return b'BM' + struct.pack('<IHHI', 14 + len(dib), 0, 0, 14 + size + 4 * colours) + dib


def describe(picture):
    from PIL import Image
    image = Image.open(io.BytesIO(picture))
    image.load()
    return 'picture %s %dx%d' % (image.format.lower(), image.width, image.height)


def pictures(path):
    if zipfile.is_zipfile(path):
        z = zipfile.ZipFile(path)
        return [z.read(n) for n in sorted(z.namelist()) if '/media/' in n]
    import olefile
    ole = olefile.OleFileIO(path)
    if ole.exists('Pictures'):
        return blips(ole.openstream('Pictures').read())
    if ole.exists('EmbedItems'):
        stored = sorted((int(e[1].split()[1]), e) for e in ole.listdir() if len(e) == 3 and e[0] == 'EmbedItems')
        return [bitmap_file(ole.openstream(e).read()[32:]) for _, e in stored]
    if ole.exists('Book'):
        group = b''.join(body for kind, body in biff(ole.openstream('Book').read()) if kind == 0x00EB)
        return blips(group)
    return []


if __name__ == '__main__':
    print('\n'.join(describe(p) for p in pictures(sys.argv[1])))
