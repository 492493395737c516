#!/usr/bin/python3
"""Prints the cells, merged ranges and left borders of a workbook, one a line,
sorted: read_workbook.py FILE (.xlsx through openpyxl, .xls through xlrd).

sheet!row,column=n:VALUE   a number cell     sheet!row,column=s:TEXT  a text cell
merge sheet!r0-r1,c0-c1    a merged range (last row and column inclusive)
left sheet!row,column=STYLE  a cell with a left border (thin, dotted, medium, double)
fill sheet!row,column=RRGGBB  a cell with a solid background fill
vertical sheet!row,column     a cell of vertical (stacked) text
image sheet!row,column=FORMAT WIDTHxHEIGHT  a picture anchored at the cell
"""
import sys
path = sys.argv[1]
out = []
if path.endswith('.xlsx'):
    import openpyxl
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        for row in sheet.iter_rows():
            for c in row:
                if c.value is not None:
                    kind = 'n' if isinstance(c.value, (int, float)) else 's'
                    out.append('%s!%d,%d=%s:%s' % (sheet.title, c.row - 1, c.column - 1, kind, c.value))
                if c.border.left is not None and c.border.left.style:
                    out.append('left %s!%d,%d=%s' % (sheet.title, c.row - 1, c.column - 1, c.border.left.style))
                alignment = getattr(c, 'alignment', None)
                if alignment is not None and alignment.textRotation == 255:
                    out.append('vertical %s!%d,%d' % (sheet.title, c.row - 1, c.column - 1))
                fill = getattr(c, 'fill', None)
                if fill is not None and fill.fill_type == 'solid':
                    out.append('fill %s!%d,%d=%s' % (sheet.title, c.row - 1, c.column - 1, fill.fgColor.rgb[-6:]))
        for image in sheet._images:
            at = image.anchor._from
            out.append('image %s!%d,%d=%s %dx%d' % (sheet.title, at.row, at.col, image.format, image.width, image.height))
        for m in sheet.merged_cells.ranges:
            out.append('merge %s!%d-%d,%d-%d' % (sheet.title, m.min_row - 1, m.max_row - 1, m.min_col - 1, m.max_col - 1))
else:
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    styles = {1: 'thin', 4: 'dotted', 2: 'medium', 6: 'double'}
    for sheet in book.sheets():
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_NUMBER:
                    v = cell.value
                    out.append('%s!%d,%d=n:%s' % (sheet.name, r, c, int(v) if v == int(v) else v))
                elif cell.ctype == xlrd.XL_CELL_TEXT:
                    out.append('%s!%d,%d=s:%s' % (sheet.name, r, c, cell.value))
                xf = book.xf_list[cell.xf_index]
                if xf.border.left_line_style:
                    out.append('left %s!%d,%d=%s' % (sheet.name, r, c, styles.get(xf.border.left_line_style, '?')))
                if xf.alignment.rotation == 255:
                    out.append('vertical %s!%d,%d' % (sheet.name, r, c))
                if xf.background.fill_pattern == 1:
                    rgb = book.colour_map.get(xf.background.pattern_colour_index) or (0, 0, 0)
                    out.append('fill %s!%d,%d=%02X%02X%02X' % ((sheet.name, r, c) + tuple(rgb)))
        for r0, r1, c0, c1 in sheet.merged_cells:
            out.append('merge %s!%d-%d,%d-%d' % (sheet.name, r0, r1 - 1, c0, c1 - 1))
    # Pictures: the store in the globals' drawing group, and every sheet's
    # drawing (its MSODRAWING records joined) naming a store entry and its cells.
    import olefile
    import read_pictures
    from PIL import Image
    import io, struct
    stream = read_pictures.biff(olefile.OleFileIO(path).openstream('Book').read())
    store = read_pictures.blips(b''.join(body for kind, body in stream if kind == 0x00EB))
    sheet, drawings = -1, {}
    for kind, body in stream:
        if kind == 0x0809 and struct.unpack_from('<H', body, 2)[0] == 0x0010:
            sheet += 1
        elif kind == 0x00EC:
            drawings[sheet] = drawings.get(sheet, b'') + body
    for number, data in sorted(drawings.items()):
        blip = None
        for instance, kind, body in read_pictures.records(data):
            if kind == 0xF00B:
                for i in range(instance):
                    pid, value = struct.unpack_from('<HI', body, 6 * i)
                    if pid & 0x3FFF == 0x0104:
                        blip = value
            elif kind == 0xF010 and blip is not None:
                col, row = struct.unpack_from('<H', body, 2)[0], struct.unpack_from('<H', body, 6)[0]
                image = Image.open(io.BytesIO(store[blip - 1]))
                out.append('image %s!%d,%d=%s %dx%d' % (book.sheet_names()[number], row, col, image.format.lower(),
                                                       image.width, image.height))
                blip = None
print('\n'.join(sorted(out)))
