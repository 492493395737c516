#!/usr/bin/python3
"""Renders a filled-in form for the template tests: ruled boxes at fixed
places (which boxes depends on the form), English text in three of them
(which text depends on the filling), the whole page moved by a shift.

form_page.py OUT_TIFF FORM FILLING DX DY

FORM 0, 1 or 2; FILLING 0 or 1; DX, DY the shift in pixels. Writes OUT_TIFF
(1-bit, Group 4, 300 dpi, 1748 x 2480) and OUT_TIFF.tsv: per filled box its
left, top, right, bottom (shifted) and its text, tab-separated.
"""
import sys

from PIL import Image, ImageDraw, ImageFont

WIDTH, HEIGHT, DPI = 1748, 2480, 300
RULE = 4
FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'

# Boxes of each form (left, top, right, bottom); the first three are filled.
FORMS = [
    [(150, 300, 1600, 480), (150, 560, 1600, 740), (150, 820, 1000, 1000), (1050, 820, 1600, 1000),
     (150, 1100, 1600, 1900)],
    [(200, 250, 900, 420), (950, 250, 1550, 420), (200, 1300, 1550, 1480), (200, 500, 1550, 1200),
     (200, 1600, 700, 2200)],
    [(120, 400, 1000, 560), (120, 640, 1000, 800), (1100, 400, 1650, 800), (120, 900, 1650, 1000),
     (120, 1100, 800, 1400), (880, 1100, 1650, 1400), (120, 1500, 1650, 2300)],
]
FILLINGS = [
    ['Grace Hopper', 'Arlington Virginia', 'June 1952'],
    ['Alan Turing', 'Wilmslow Cheshire', 'May 1948'],
]


def main():
    out, form, filling, dx, dy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    page = Image.new('L', (WIDTH, HEIGHT), 255)
    draw = ImageDraw.Draw(page)
    font = ImageFont.truetype(FONT, 64)
    truth = []
    for index, (left, top, right, bottom) in enumerate(FORMS[form]):
        box = (left + dx, top + dy, right + dx, bottom + dy)
        draw.rectangle(box, outline=0, width=RULE)
        if index < 3:
            text = FILLINGS[filling][index]
            draw.text((box[0] + 40, box[1] + 45), text, font=font, fill=0)
            truth.append('\t'.join(str(v) for v in box) + '\t' + text)
    page.point(lambda v: 255 if v >= 128 else 0).convert('1').save(out, compression='group4', dpi=(DPI, DPI))
    with open(out + '.tsv', 'w', encoding='utf-8') as tsv:
        tsv.write('\n'.join(truth) + '\n')


if __name__ == '__main__':
    main()
