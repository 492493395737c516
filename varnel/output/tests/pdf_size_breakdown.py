#!/usr/bin/python3
"""Where the bytes of a PDF go: pdf_size_breakdown.py FILE.pdf ...

Reads each file through qpdf's JSON view (an independent reader) and sums
the stored stream lengths by kind, one line per kind:

background   DCT (JPEG) images
masks        1-bit stencil masks (ImageMask)
bilevel      other 1-bit images (Group 4 pages)
content      page content streams (the text layer and drawing operators)
other        everything else: fonts, dictionaries, cross-reference table

With --csv, one line per file instead:
file,total,background,masks,bilevel,content,other,mask_count
"""
import json
import os
import subprocess
import sys

KINDS = ('background', 'masks', 'bilevel', 'content', 'other')


def qpdf_json(path, *options):
    out = subprocess.run(['qpdf', '--json', *options, path], check=True, capture_output=True).stdout
    return json.loads(out.decode('utf-8', 'replace'))


def content_streams(path):
    """Object ids (as 'n 0 R') of the pages' content streams."""
    ids = set()
    for page in qpdf_json(path, '--json-key=pages')['pages']:
        ids.update(page.get('contents', []))
    return ids


def breakdown(path):
    sums = dict.fromkeys(KINDS, 0)
    masks = 0
    contents = content_streams(path)
    for key, value in qpdf_json(path, '--json-stream-data=none')['qpdf'][1].items():
        if not key.startswith('obj:') or 'stream' not in value:
            continue
        info = value['stream']['dict']
        length = info.get('/Length', 0)
        if isinstance(length, str):  # an indirect length: not written by us
            length = 0
        if key[4:] in contents:
            kind = 'content'
        elif info.get('/Subtype') != '/Image':
            kind = 'other'
        elif info.get('/ImageMask') is True:
            kind = 'masks'
            masks += 1
        elif info.get('/Filter') == '/DCTDecode':
            kind = 'background'
        else:
            kind = 'bilevel'
        sums[kind] += length
    total = os.path.getsize(path)
    sums['other'] += total - sum(sums.values())
    return total, sums, masks


def main(args):
    csv = '--csv' in args
    paths = [a for a in args if a != '--csv']
    if not paths:
        print(__doc__, file=sys.stderr)
        return 2
    if csv:
        print('file,total,' + ','.join(KINDS) + ',mask_count')
    missing = [p for p in paths if not os.path.isfile(p)]
    if missing:
        print('no such file: ' + ', '.join(missing), file=sys.stderr)
        return 1
    for path in paths:
        total, sums, masks = breakdown(path)
        if csv:
            print(f'{path},{total},' + ','.join(str(sums[k]) for k in KINDS) + f',{masks}')
            continue
        print(f'{path}: {total} bytes')
        for kind in KINDS:
            extra = f' ({masks} masks)' if kind == 'masks' else ''
            print(f'  {kind:<11}{sums[kind]:>10}  {100.0 * sums[kind] / total:5.1f} %{extra}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
