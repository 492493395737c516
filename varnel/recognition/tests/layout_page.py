#!/usr/bin/python3
"""Builds one page that has every kind of content a layout-keeping save must
place: a vertical body (columns right to left), a horizontal paragraph and a
picture beside it, a caption and a ruled table whose last row's first cell
spans three columns.

layout_page.py OUT_TIFF SOURCE_DIR

Writes OUT_TIFF (1-bit, Group 4) and OUT_TIFF.txt, the page's text in reading
order (vertical body, picture-side paragraph, caption, table rows).
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

HORIZONTAL_TEXT = '写真は川沿いの道で撮ったものです。\n'
# Where the picture and the horizontal paragraph go, in page pixels (A5, 300 dpi).
PICTURE_BOX = (140, 260, 700, 700)
PARAGRAPH_AT = (90, 760)
PARAGRAPH_PAGE = '1100x260'


def render(script, folder, name, arguments):
    subprocess.run(['/usr/bin/python3', script, '--out', folder, '--name', name] + arguments,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(folder, name + '.txt'), encoding='utf-8') as text:
        return Image.open(os.path.join(folder, name + '.png')).convert('L'), text.read()


def picture(width, height):
    """A photograph-like dithered picture: shaded disc on a graded ground."""
    image = Image.linear_gradient('L').resize((width, height)).rotate(90, expand=False)
    draw = ImageDraw.Draw(image)
    for step in range(40):
        inset = step * min(width, height) // 90
        draw.ellipse((width // 5 + inset, height // 6 + inset, width * 4 // 5 - inset, height * 5 // 6 - inset),
                     fill=40 + step * 5)
    return image.convert('1')


def merge_last_row(page, boxes):
    """Takes out the rules between the first three cells of the table's last row."""
    cells = [line.split('\t') for line in boxes.splitlines()[1:]]
    last_row = max(int(c[6]) for c in cells)
    first = [c for c in cells if int(c[6]) == last_row and int(c[7]) == 0]
    top, bottom = min(int(c[2]) for c in first), max(int(c[4]) for c in first)
    middle = (top + bottom) // 2
    pixels = page.load()
    width = page.size[0]
    rules = []
    x = max(int(c[3]) for c in first) + 2
    while x < width and len(rules) < 3:
        if all(pixels[x, y] < 128 for y in range(top, bottom)):
            rules.append(x)
            while x < width and pixels[x, middle] < 128:
                x += 1
        x += 1
    for rule in rules[:2]:
        span = rule
        while pixels[span + 1, middle] < 128:
            span += 1
        # Up and down to the row's horizontal rules (dark beside the rule).
        y_top = middle
        while y_top > 0 and not pixels[rule - 4, y_top] < 128:
            y_top -= 1
        y_bottom = middle
        while y_bottom < page.size[1] - 1 and not pixels[rule - 4, y_bottom] < 128:
            y_bottom += 1
        ImageDraw.Draw(page).rectangle((rule, y_top + 4, span, y_bottom - 4), fill=255)


def main():
    out, source = sys.argv[1:3]
    script = os.path.join(source, 'tools', 'render_pages', 'render_pages.py')
    with tempfile.TemporaryDirectory() as folder:
        page, mixed_text = render(script, folder, 'mixed', ['--kind', 'mixed', '--page', 'a5'])
        with open(os.path.join(folder, 'mixed.boxes.tsv'), encoding='utf-8') as boxes:
            merge_last_row(page, boxes.read())
        text_file = os.path.join(folder, 'paragraph.txt')
        with open(text_file, 'w', encoding='utf-8') as paragraph:
            paragraph.write(HORIZONTAL_TEXT)
        block, _ = render(script, folder, 'paragraph', ['--kind', 'horizontal', '--page', PARAGRAPH_PAGE,
                                                        '--margin', '20px', '--text', text_file])
        page.paste(block, PARAGRAPH_AT)
        left, top, right, bottom = PICTURE_BOX
        page.paste(picture(right - left, bottom - top).convert('L'), (left, top))
        page.convert('1').save(out, compression='group4', dpi=(300, 300))
    body, table = mixed_text.split('表1', 1)
    with open(out + '.txt', 'w', encoding='utf-8') as text:
        text.write(body + HORIZONTAL_TEXT + '表1' + table)


if __name__ == '__main__':
    main()
