#!/usr/bin/python3
"""The degraded Japanese render set: pages as old or poor scans show them, at
150, 200 and 300 dpi, in Mincho and Gothic, with the scanner's look (blur,
noise, uneven light, JPEG) and old print's (strokes filled by spread ink or
broken by worn type, uneven ink). Two parts with their own texts and seeds:
`tuning`, the one any reading rule may be fitted on, and `untuned`, never
looked at while fitting, which tells how the rules carry over.

    degraded_set.py render OUT_DIR [--part tuning|untuned|all]
    degraded_set.py measure BIN_DIR [--part ...] [--pages DIR] [--jobs N] [--only SUBSTRING]

`measure` renders the pages (or reads them from --pages), reads every page
with probe_page and with the tesseract command (one thread each) and prints
each page's character error rate by the shared cer.py and both processor
times, then the totals per part and resolution. A benchmark, not a test:
run it on a Release build.
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile
from typing import NamedTuple

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'render_pages'))
sys.path.insert(0, os.path.join(HERE, '..', 'probe_page'))
from benchmark_real_pages import timed  # noqa: E402
from render_pages import render_page  # noqa: E402

RESOLUTIONS = (150, 200, 300)
FONTS = ('mincho', 'gothic')
# The two looks of a page. A scan: optics, sensor, uneven light, JPEG. Old
# print: ink spread into the strokes or worn away, uneven inking, then the
# same scanner. Strengths in pixels scale with the resolution from 200 dpi.
SCAN = dict(blur=0.7, noise=10, lighting=0.3, jpeg=60)
OLD_FILLED = dict(strokes=0.6, ink_fade=0.3, blur=0.6, noise=8, jpeg=70)
OLD_BROKEN = dict(strokes=-0.5, ink_fade=0.55, blur=0.6, noise=8, jpeg=70)
PAGE = dict(kind='horizontal', page='a5', margin='10mm', size_pt=10.5, line_spacing=1.4)
PARTS = {'tuning': ('text_tuning.txt', 100), 'untuned': ('text_untuned.txt', 200)}


class SetPage(NamedTuple):
    part: str
    name: str
    dpi: int
    settings: dict


def scaled(look: dict, dpi: int) -> dict:
    factor = dpi / 200
    return {key: (value * factor if key in ('blur', 'strokes') else value) for key, value in look.items()}


def pages_of(part: str) -> list:
    text_file, seed = PARTS[part]
    with open(os.path.join(HERE, text_file), encoding='utf-8') as source:
        paragraphs = [line for line in source.read().splitlines() if line.strip()]
    pages = []
    index = 0
    for dpi in RESOLUTIONS:
        for font in FONTS:
            old = OLD_FILLED if font == 'mincho' else OLD_BROKEN
            for look_name, look in (('scan', SCAN), ('old', old)):
                # Each page starts at another paragraph, so that a line break
                # falls elsewhere and every paragraph opens some page.
                start = index % len(paragraphs)
                text = '\n'.join(paragraphs[start:] + paragraphs[:start]) + '\n'
                settings = dict(PAGE, text=text, font=font, dpi=dpi, seed=seed + index, **scaled(look, dpi))
                pages.append(SetPage(part, f'{part}_{dpi}_{font}_{look_name}', dpi, settings))
                index += 1
    return pages


def chosen_parts(part: str) -> list:
    return list(PARTS) if part == 'all' else [part]


def render(out_dir: str, part: str, reuse: bool = False) -> list:
    """Renders the part's pages into out_dir; with reuse, a page whose image and
    text are there already is taken as it is (the same settings give the same
    bytes)."""
    rendered = []
    for name in chosen_parts(part):
        for page in pages_of(name):
            png, text = (os.path.join(out_dir, page.name + suffix) for suffix in ('.png', '.txt'))
            if not (reuse and os.path.exists(png) and os.path.exists(text)):
                paths = render_page(out_dir, page.name, **page.settings)
                png, text = paths.png, paths.text
            rendered.append((page, png, text))
    return rendered


def read_page(bin_dir: str, image: str, out: str) -> tuple:
    """Reads the page with probe_page and with the tesseract command, one thread
    each; their texts go to OUT.probe.txt and OUT.tess.txt. Returns both
    processor times in seconds."""
    environment = dict(os.environ, OMP_THREAD_LIMIT='1')
    ours = timed([os.path.join(bin_dir, 'probe_page'), '--lang', 'ja', image], out + '.probe.txt', 1, environment)
    theirs = timed(['tesseract', image, 'stdout', '-l', 'jpn'], out + '.tess.txt', 1, environment)
    return ours, theirs


def cer_counts(truth: str, hypothesis: str) -> tuple:
    """Edits and reference characters by the shared cer.py (its cjk mode)."""
    tool = os.environ.get('CER_TOOL', '/work/shared/tools/cer.py')
    fields = subprocess.run(['/usr/bin/python3', tool, 'cjk', truth, hypothesis], check=True,
                            capture_output=True, text=True).stdout.split()
    return int(fields[2]), int(fields[0])


def measure(arguments: argparse.Namespace) -> int:
    with tempfile.TemporaryDirectory() as scratch:
        pages_dir = arguments.pages or scratch
        rendered = render(pages_dir, arguments.part, reuse=arguments.pages is not None)
        if arguments.only:
            rendered = [item for item in rendered if arguments.only in item[0].name]
        outs = {item[0].name: os.path.join(scratch, item[0].name) for item in rendered}
        with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
            times = list(pool.map(lambda item: read_page(arguments.bin_dir, item[1], outs[item[0].name]), rendered))
        totals = {}
        print(f'{"page":32} {"chars":>6} {"ours":>7} {"tesseract":>9} {"ours s":>7} {"tess s":>7}')
        for (page, _, truth), (ours_time, tess_time) in zip(rendered, times):
            ours_edits, chars = cer_counts(truth, outs[page.name] + '.probe.txt')
            tess_edits, _ = cer_counts(truth, outs[page.name] + '.tess.txt')
            print(f'{page.name:32} {chars:6d} {ours_edits / chars:7.2%} {tess_edits / chars:9.2%} '
                  f'{ours_time:7.2f} {tess_time:7.2f}')
            for key in ((page.part, page.dpi), (page.part, 'all')):
                total = totals.setdefault(key, [0, 0, 0, 0.0, 0.0])
                for k, value in enumerate((chars, ours_edits, tess_edits, ours_time, tess_time)):
                    total[k] += value
        print()
        for (part, dpi), (chars, ours, tess, ours_time, tess_time) in sorted(totals.items(), key=str):
            print(f'{part:8} {str(dpi):>4} dpi {chars:6d} chars  ours {ours / chars:7.2%}  tesseract {tess / chars:7.2%}'
                  f'  time {ours_time / tess_time:.2f} of tesseract\'s')
    return 0


def main(argv: list) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    commands = parser.add_subparsers(dest='command', required=True)
    render_command = commands.add_parser('render')
    render_command.add_argument('out_dir')
    measure_command = commands.add_parser('measure')
    measure_command.add_argument('bin_dir')
    measure_command.add_argument('--pages', help='keep the rendered pages here, and take those already there')
    measure_command.add_argument('--jobs', type=int, default=3)
    measure_command.add_argument('--only', help='pages whose name holds this')
    for command in (render_command, measure_command):
        command.add_argument('--part', choices=list(PARTS) + ['all'], default='all')
    arguments = parser.parse_args(argv)
    if arguments.command == 'render':
        for page, png, _ in render(arguments.out_dir, arguments.part):
            print(png)
        return 0
    return measure(arguments)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
