#!/usr/bin/python3
"""Builds one A4 page at 300 dpi as a book or magazine sets it: a body of
vertical columns at the top right, a horizontal caption under it and a
ruled table under the caption, each rendered by render_pages.py and pasted
onto a white page.

layout_display_page.py OUT_PNG SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

PAGE = (2480, 3508)
BODY = ('vertical', (1500, 1500), (800, 150), None)
CAPTION = ('horizontal', (1500, 170), (800, 1700), '図一　猫の住む家と庭の見取り図\n')
TABLE = ('ruled-table', (1300, 560), (900, 1950), '部屋\t広さ\t向き\n居間\t八畳\t南\n書斎\t六畳\t東\n')


def render(kind, size, text, folder, renderer):
    name = kind.replace('-', '_')
    command = ['/usr/bin/python3', renderer, '--kind', kind, '--page', f'{size[0]}x{size[1]}',
               '--margin', '40px', '--out', folder, '--name', name]
    if text is not None:
        source = os.path.join(folder, name + '.source.txt')
        with open(source, 'w', encoding='utf-8') as out:
            out.write(text)
        command += ['--text', source]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return Image.open(os.path.join(folder, name + '.png')).convert('L')


def main():
    out, source_dir = sys.argv[1], sys.argv[2]
    renderer = os.path.join(source_dir, 'tools', 'render_pages', 'render_pages.py')
    page = Image.new('L', PAGE, 255)
    with tempfile.TemporaryDirectory() as folder:
        for kind, size, at, text in (BODY, CAPTION, TABLE):
            page.paste(render(kind, size, text, folder, renderer), at)
    page.save(out, dpi=(300, 300))


if __name__ == '__main__':
    main()
