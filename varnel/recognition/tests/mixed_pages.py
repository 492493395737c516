#!/usr/bin/python3
"""Builds one multi-page TIFF of mixed pages, as a user's scanned batch holds
them: rendered horizontal, vertical and table pages between real scans.

mixed_pages.py OUT_TIFF SOURCE_DIR SHARED_DIR

Writes OUT_TIFF and beside it OUT_TIFF.pages (one line a page: its kind, then
where it came from). Rendered pages are 1-bit Group 4, real colour scans are
turned gray (LZW), real 1-bit scans are kept as they are.
"""
import os
import subprocess
import sys
import tempfile

from PIL import Image

# (name, render_pages arguments) or (name, shared page file).
PAGES = [
    ('horizontal', ['--kind', 'horizontal']),
    ('vertical', ['--kind', 'vertical']),
    ('table', ['--kind', 'table']),
    ('phototest', 'phototest.tif'),
    ('vertical-tiers', ['--kind', 'vertical', '--tiers', '2', '--seed', '1']),
    ('ruled-table', ['--kind', 'ruled-table', '--inner-rules', 'dotted']),
    ('ndl-horizontal', '1029114_5.jpg'),
    ('vertical-table', ['--kind', 'vertical-table']),
    ('english', ['--kind', 'english']),
    ('columns-table', ['--kind', 'columns-table', '--columns', '2']),
    ('vertical-gothic', ['--kind', 'vertical', '--font', 'gothic', '--size', '12']),
    ('horizontal-columns', ['--kind', 'horizontal', '--columns', '2', '--title']),
    ('table-double', ['--kind', 'ruled-table', '--frame', 'double', '--touch']),
    ('eurotext', 'eurotext.tif'),
    ('vertical-title', ['--kind', 'vertical', '--title', '--tiers', '2']),
    ('mixed', ['--kind', 'mixed']),
    ('ndl-horizontal-2', '1029114_6.jpg'),
    ('vertical-ruby', ['--kind', 'vertical', '--ruby', '--font', 'noto-serif']),
    ('table-gothic', ['--kind', 'table', '--font', 'gothic']),
    ('vertical-last', ['--kind', 'vertical', '--size', '9']),
]


def render(script, folder, name, arguments):
    subprocess.run(['/usr/bin/python3', script, '--page', 'a5', '--out', folder, '--name', name] + arguments,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return Image.open(os.path.join(folder, name + '.tif'))


def main():
    out, source, shared = sys.argv[1:4]
    script = os.path.join(source, 'tools', 'render_pages', 'render_pages.py')
    frames = []
    with tempfile.TemporaryDirectory() as folder:
        for name, origin in PAGES:
            if isinstance(origin, list):
                image = render(script, folder, name, origin)
            else:
                image = Image.open(os.path.join(shared, 'data', 'pages', origin))
                if image.mode != '1':
                    image = image.convert('L')
            image.load()
            frames.append(image)
    dpi = [f.info.get('dpi', (200, 200)) for f in frames]
    # Each frame keeps its own resolution and a compression its mode allows.
    parts = []
    with tempfile.TemporaryDirectory() as folder:
        for i, (frame, resolution) in enumerate(zip(frames, dpi)):
            part = os.path.join(folder, '%02d.tif' % i)
            frame.save(part, compression='group4' if frame.mode == '1' else 'tiff_lzw', dpi=resolution)
            parts.append(part)
        subprocess.run(['tiffcp'] + parts + [out], check=True)
    with open(out + '.pages', 'w') as listing:
        for name, origin in PAGES:
            listing.write('%s %s\n' % (name, origin if isinstance(origin, str) else ' '.join(origin)))


if __name__ == '__main__':
    main()
