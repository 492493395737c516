#!/usr/bin/python3
"""The turned render set: pages turned by 0.3 to 10 degrees either way, in
several looks (white or black corners, grey paper, a page holding a
photograph, vertical Japanese, English) at 150 to 400 dpi. Two parts with
their own texts and seeds: `tuning`, the one the skew measurement may be
fitted on, and `untuned`, never looked at while fitting, which tells how the
measurement carries over.

    turned_set.py render OUT_DIR [--part tuning|untuned|all]
    turned_set.py measure BIN_DIR [--part ...] [--pages DIR] [--jobs N] [--read]

`render` writes each page's PNG, its text and a manifest (`pages.tsv`:
name, part, look, dpi, turn in degrees counter-clockwise). `measure` runs
probe_geometry on every page and prints the angle it finds beside the
turn; with --read it also reads each page as it came in and straightened
(the program's straightening of a page as it is opened) and prints both
character error rates by the shared cer.py. A benchmark, not a test.
"""

import argparse
import concurrent.futures
import math
import os
import random
import subprocess
import sys
import tempfile
from typing import NamedTuple

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'render_pages'))
from render_pages import render_page  # noqa: E402

TEXTS = os.path.join(HERE, '..', 'degraded_set')
PARTS = {'tuning': ('text_tuning.txt', 100), 'untuned': ('text_untuned.txt', 200)}
RESOLUTIONS = (150, 200, 300, 400)
# Turns drawn by seed, degrees either way.
SMALLEST_TURN = 0.3
LARGEST_TURN = 10.0
# Grey paper: white becomes a tone drawn from this range (gray levels), with
# the scanner's noise, so that the page's light level is not the renderer's.
GREY_PAPER = (150, 205)
GREY_NOISE = 6
# The looks of a page: the renderer's settings and whether its paper is grey.
LOOKS = {
    'white': dict(kind='horizontal', font='mincho'),
    'black': dict(kind='horizontal', font='gothic', black_corners=True),
    'grey': dict(kind='horizontal', font='mincho', blur=0.6, jpeg=80),
    'photo': dict(kind='magazine-ja', picture='halftone'),
    'vertical': dict(kind='vertical', font='mincho'),
    'english': dict(kind='english'),
}
PAGE = dict(page='a5', margin='12mm', size_pt=10.5)
# Pages per look and part: each at another resolution.
PAGES_PER_LOOK = 3


class SetPage(NamedTuple):
    part: str
    name: str
    look: str
    dpi: int
    turn: float
    settings: dict


def pages_of(part: str) -> list:
    text_file, seed = PARTS[part]
    with open(os.path.join(TEXTS, text_file), encoding='utf-8') as source:
        paragraphs = [line for line in source.read().splitlines() if line.strip()]
    rng = random.Random(seed)
    pages = []
    index = 0
    for look, settings in LOOKS.items():
        for _ in range(PAGES_PER_LOOK):
            dpi = RESOLUTIONS[index % len(RESOLUTIONS)]
            # Even on a log scale, so that small turns are as common as large ones.
            size = math.exp(rng.uniform(math.log(SMALLEST_TURN), math.log(LARGEST_TURN)))
            turn = round(size, 2) * rng.choice((-1, 1))
            start = index % len(paragraphs)
            page = dict(PAGE, dpi=dpi, seed=seed + index, rotate=turn, **settings)
            if settings['kind'] in ('horizontal', 'vertical'):
                page['text'] = '\n'.join(paragraphs[start:] + paragraphs[:start]) + '\n'
            pages.append(SetPage(part, f'{part}_{look}_{dpi}_{index:02d}', look, dpi, turn, page))
            index += 1
    return pages


def grey_paper(png: str, seed: int) -> None:
    """Makes the page's white paper grey (ink stays dark) with sensor noise."""
    rng = np.random.default_rng(seed)
    tone = rng.uniform(*GREY_PAPER)
    image = Image.open(png)
    dpi = image.info.get('dpi')
    gray = np.asarray(image, dtype=np.float64) * tone / 255
    gray += rng.normal(0, GREY_NOISE, gray.shape)
    Image.fromarray(np.clip(gray, 0, 255).astype(np.uint8), mode='L').save(png, dpi=dpi)


def chosen_parts(part: str) -> list:
    return list(PARTS) if part == 'all' else [part]


def render(out_dir: str, part: str, reuse: bool = False) -> list:
    """Renders the parts' pages into out_dir and writes pages.tsv there; with
    reuse, a page whose image and text are there already is taken as it is
    (the same settings give the same bytes)."""
    os.makedirs(out_dir, exist_ok=True)
    rendered = []
    for name in chosen_parts(part):
        for page in pages_of(name):
            png, text = (os.path.join(out_dir, page.name + suffix) for suffix in ('.png', '.txt'))
            if not (reuse and os.path.exists(png) and os.path.exists(text)):
                paths = render_page(out_dir, page.name, **page.settings)
                png, text = paths.png, paths.text
                if page.look == 'grey':
                    grey_paper(png, page.settings['seed'])
            rendered.append((page, png, text))
    with open(os.path.join(out_dir, 'pages.tsv'), 'w', encoding='utf-8') as manifest:
        manifest.write('name\tpart\tlook\tdpi\tturn\n')
        for page, _, _ in rendered:
            manifest.write(f'{page.name}\t{page.part}\t{page.look}\t{page.dpi}\t{page.turn}\n')
    return rendered


def measured_angle(bin_dir: str, image: str) -> float:
    """The skew probe_geometry finds, degrees (positive: lines fall to the right)."""
    out = subprocess.run([os.path.join(bin_dir, 'probe_geometry'), image], capture_output=True, text=True).stdout
    fields = out.split('\t')
    return float(fields[2]) if len(fields) > 2 else float('nan')


def read_page(bin_dir: str, image: str, straighten: bool) -> str:
    """The page's reading as it came in, or straightened first."""
    options = ['--read'] + (['--straighten'] if straighten else [])
    subprocess.run([os.path.join(bin_dir, 'probe_geometry')] + options + [image], capture_output=True)
    with open(image + '.read.txt', encoding='utf-8') as read:
        return read.read()


def cer_counts(truth: str, hypothesis: str, mode: str) -> tuple:
    """Edits and reference characters by the shared cer.py."""
    tool = os.environ.get('CER_TOOL', '/work/shared/tools/cer.py')
    fields = subprocess.run(['/usr/bin/python3', tool, mode, truth, hypothesis], check=True,
                            capture_output=True, text=True).stdout.split()
    return int(fields[2]), int(fields[0])


def measure_page(bin_dir: str, item: tuple, read: bool, scratch: str) -> tuple:
    page, png, truth = item
    angle = measured_angle(bin_dir, png)
    if not read:
        return angle, None
    mode = 'latin' if page.look == 'english' else 'cjk'
    counts = []
    for straighten in (False, True):
        out = os.path.join(scratch, f'{page.name}.{int(straighten)}.txt')
        with open(out, 'w', encoding='utf-8') as text:
            text.write(read_page(bin_dir, png, straighten))
        counts.append(cer_counts(truth, out, mode))
    return angle, counts


def measure(arguments: argparse.Namespace) -> int:
    with tempfile.TemporaryDirectory() as scratch:
        pages_dir = arguments.pages or scratch
        rendered = render(pages_dir, arguments.part, reuse=arguments.pages is not None)
        with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
            results = list(pool.map(lambda item: measure_page(arguments.bin_dir, item, arguments.read, scratch),
                                    rendered))
        totals = {}
        print(f'{"page":30} {"turn":>6} {"found":>6} {"error":>6}' + ('  as read  straightened' if arguments.read else ''))
        for (page, _, _), (angle, counts) in zip(rendered, results):
            # A counter-clockwise turn makes the lines rise to the right: a negative skew.
            error = angle + page.turn
            line = f'{page.name:30} {page.turn:6.2f} {angle:6.1f} {error:6.1f}'
            total = totals.setdefault(page.part, [0, 0, 0, 0, 0])
            total[0] += 1
            total[1] += abs(error) <= arguments.tolerance
            if counts:
                (before, chars), (after, _) = counts
                line += f'  {before / chars:7.2%}  {after / chars:11.2%}'
                total[2] += chars
                total[3] += before
                total[4] += after
            print(line)
        print()
        for part, (pages, within, chars, before, after) in totals.items():
            line = f'{part:8} {within}/{pages} within {arguments.tolerance} degrees'
            if chars:
                line += f'  CER as read {before / chars:.2%}  straightened {after / chars:.2%}'
            print(line)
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
    measure_command.add_argument('--read', action='store_true', help='also read each page before and after')
    measure_command.add_argument('--tolerance', type=float, default=0.3, help='degrees')
    for command in (render_command, measure_command):
        command.add_argument('--part', choices=list(PARTS) + ['all'], default='all')
    arguments = parser.parse_args(argv)
    if arguments.command == 'render':
        render(arguments.out_dir, arguments.part)
        return 0
    return measure(arguments)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
