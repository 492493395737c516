#!/usr/bin/python3
"""Builds a small English page at 300 dpi with text, a picture and a rule:
three lines of type at the top, a rule across the page under them, and a
photograph-like picture (smooth shades and a disc) under the rule.

printed_layout_page.py OUT_PNG [DPI [LINE|LINE|LINE]]

DPI is the resolution written into the file (300 unless given); the lines
replace the three lines of type.
"""
import sys

from PIL import Image, ImageDraw, ImageFont

PAGE = (1800, 1200)
LINES = ('The quick brown fox jumps over', 'the lazy dog near the river', 'bank on a bright morning.')
TEXT_LEFT, TEXT_TOP, LINE_STEP, TYPE_SIZE = 120, 120, 90, 60
RULE = (120, 460, 1680, 466)
PICTURE = (700, 620, 1300, 1020)


def main():
    dpi = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    lines = sys.argv[3].split('|') if len(sys.argv) > 3 else LINES
    page = Image.new('L', PAGE, 255)
    draw = ImageDraw.Draw(page)
    font = ImageFont.truetype('/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf', TYPE_SIZE)
    for i, line in enumerate(lines):
        draw.text((TEXT_LEFT, TEXT_TOP + i * LINE_STEP), line, font=font, fill=0)
    draw.rectangle(RULE, fill=0)
    left, top, right, bottom = PICTURE
    picture = Image.new('L', (right - left, bottom - top))
    picture.putdata([40 + (x * 150 // (right - left)) + (y * 50 // (bottom - top))
                     for y in range(bottom - top) for x in range(right - left)])
    ImageDraw.Draw(picture).ellipse((150, 80, 400, 330), fill=230)
    page.paste(picture, (left, top))
    page.save(sys.argv[1], dpi=(dpi, dpi))


if __name__ == '__main__':
    main()
