#!/usr/bin/python3
"""Prints where the pictures of an .xlsx workbook's sheets stand, read from
the package's parts with the standard library alone:

sheet_picture_places.py FILE

picture MEDIA LEFT,TOP WIDTHxHEIGHT   one line per anchored picture, in
                                      screen pixels (96 per inch) from the
                                      sheet's top left corner

The place adds the widths of the columns and the heights of the rows
before the anchor cell (as the sheet part gives them, or the defaults)
to the anchor's offsets; the size is the anchor's extent.
"""
import posixpath
import sys
import xml.etree.ElementTree as ET
import zipfile

MAIN = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
DRAWING = '{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}'
DML = '{http://schemas.openxmlformats.org/drawingml/2006/main}'
REL = '{http://schemas.openxmlformats.org/package/2006/relationships}'
DOC_REL = '{http://schemas.openxmlformats.org/officeDocument/2006/relationships}'
EMU_PER_PIXEL = 9525
# Column width in characters of the default font (maximum digit 7 pixels
# wide, 5 pixels of padding), as spreadsheet programs convert it.
DIGIT_PIXELS, PADDING_PIXELS = 7, 5
DEFAULT_COLUMN_PIXELS, DEFAULT_ROW_POINTS = 64, 15.0


def relations(book, part):
    """The targets of a part's relationships by id, as package paths."""
    folder, name = posixpath.split(part)
    rels = posixpath.join(folder, '_rels', name + '.rels')
    if rels not in book.namelist():
        return {}
    out = {}
    for rel in ET.fromstring(book.read(rels)).iter(REL + 'Relationship'):
        out[rel.get('Id')] = posixpath.normpath(posixpath.join(folder, rel.get('Target')))
    return out


def column_pixels(sheet):
    widths = {}
    for col in sheet.iter(MAIN + 'col'):
        pixels = int(float(col.get('width')) * DIGIT_PIXELS + PADDING_PIXELS)
        for number in range(int(col.get('min')), int(col.get('max')) + 1):
            widths[number - 1] = pixels
    return widths


def row_pixels(sheet):
    heights = {}
    for row in sheet.iter(MAIN + 'row'):
        if row.get('ht') is not None:
            heights[int(row.get('r')) - 1] = float(row.get('ht')) * 96 / 72
    return heights


def main(path):
    with zipfile.ZipFile(path) as book:
        for part in sorted(n for n in book.namelist() if n.startswith('xl/worksheets/sheet')):
            sheet = ET.fromstring(book.read(part))
            widths, heights = column_pixels(sheet), row_pixels(sheet)
            links = relations(book, part)
            for drawing_ref in sheet.iter(MAIN + 'drawing'):
                drawing_part = links[drawing_ref.get(DOC_REL + 'id')]
                media = relations(book, drawing_part)
                drawing = ET.fromstring(book.read(drawing_part))
                for anchor in drawing:
                    start = anchor.find(DRAWING + 'from')
                    column, row = int(start.find(DRAWING + 'col').text), int(start.find(DRAWING + 'row').text)
                    left = sum(widths.get(c, DEFAULT_COLUMN_PIXELS) for c in range(column))
                    top = sum(heights.get(r, DEFAULT_ROW_POINTS * 96 / 72) for r in range(row))
                    left += int(start.find(DRAWING + 'colOff').text) / EMU_PER_PIXEL
                    top += int(start.find(DRAWING + 'rowOff').text) / EMU_PER_PIXEL
                    extent = anchor.find('.//' + DML + 'xfrm/' + DML + 'ext')
                    blip = anchor.find('.//' + DML + 'blip')
                    print('picture %s %d,%d %dx%d' % (media[blip.get(DOC_REL + 'embed')], round(left), round(top),
                                                      round(int(extent.get('cx')) / EMU_PER_PIXEL),
                                                      round(int(extent.get('cy')) / EMU_PER_PIXEL)))


if __name__ == '__main__':
    main(sys.argv[1])
