#!/usr/bin/python3
"""Renders ruled tables of many shapes and styles, lays each page out with its
ruled lines (probe_layout --ruled --cells) and prints per table the cells
drawn, the cells found in place (a cell with the drawn row and column whose
grid box holds the centres of all of the drawn cell's characters; a merged
pair counts once, found when both share a merge group) and the time per
page, then the totals.

A benchmark, not a test: nothing depends on its timings.

    benchmark_tables.py BIN_DIR [--keep DIR]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RENDERER = os.path.join(HERE, '..', 'render_pages', 'render_pages.py')
KANA = 'あいうえおかきくけこさしすせそたちつてと'

# (name, rows, columns, renderer options, span every n-th row)
TABLES = [(f'grid{r}x{c}', r, c, [], 0) for r, c in ((3, 3), (4, 5), (6, 4), (8, 6), (10, 8), (12, 10))]
TABLES += [(f'dotted{r}x{c}', r, c, ['--inner-rules', 'dotted'], 0) for r, c in ((4, 4), (8, 6), (12, 8))]
TABLES += [(f'noframe{r}x{c}', r, c, ['--frame', 'none'], 0) for r, c in ((4, 4), (8, 6), (12, 8))]
TABLES += [(f'double{r}x{c}', r, c, ['--frame', 'double'], 0) for r, c in ((4, 4), (8, 6))]
TABLES += [(f'spans{r}x{c}', r, c, [], 3) for r, c in ((6, 4), (9, 6), (12, 8))]
TABLES += [(f'touch{r}x{c}', r, c, ['--touch'], 0) for r, c in ((4, 4), (8, 6))]
TABLES += [(f'small{r}x{c}', r, c, ['--size', '7'], 0) for r, c in ((12, 20), (20, 12), (16, 16))]


def table_text(rows: int, columns: int) -> str:
    return ''.join('\t'.join(KANA[c % len(KANA)] + str(r + 1) for c in range(columns)) + '\n' for r in range(rows))


def read_boxes(path: str) -> dict:
    """Character centres by (row, column) of the drawn cells."""
    cells = {}
    with open(path, encoding='utf-8') as boxes:
        for line in list(boxes)[1:]:
            f = line.rstrip('\n').split('\t')
            left, top, right, bottom, row, col = (int(v) for v in f[1:5] + f[6:8])
            cells.setdefault((row + 1, col + 1), []).append(((left + right) // 2, (top + bottom) // 2))
    return cells


CELL = re.compile(r'cell row (-?\d+) column (-?\d+) box (-?\d+) (-?\d+) (-?\d+) (-?\d+) merge (-?\d+)')


def main(argv: list) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('bin')
    parser.add_argument('--keep')
    args = parser.parse_args(argv)
    folder = args.keep or tempfile.mkdtemp()
    os.makedirs(folder, exist_ok=True)
    env = dict(os.environ, OMP_THREAD_LIMIT='1')
    total_drawn = total_found = 0
    times = []
    for name, rows, columns, options, span in TABLES:
        text = os.path.join(folder, name + '.source.txt')
        with open(text, 'w', encoding='utf-8') as out:
            out.write(table_text(rows, columns))
        extra = ['--span-every', str(span)] if span else []
        subprocess.run(['/usr/bin/python3', RENDERER, '--kind', 'ruled-table', '--page', 'a4', '--size', '9',
                        '--text', text, '--out', folder, '--name', name] + options + extra,
                       check=True, stdout=subprocess.DEVNULL)
        command = [os.path.join(args.bin, 'probe_layout'), '--ruled', '--cells']
        if '--inner-rules' in options:
            command.append('--dotted')
        start = time.perf_counter()
        run = subprocess.run(command + [os.path.join(folder, name + '.tif')], capture_output=True, text=True, env=env)
        times.append(time.perf_counter() - start)
        found_cells = {}
        for m in CELL.finditer(run.stdout):
            row, col, x, y, w, h, merge = (int(v) for v in m.groups())
            found_cells.setdefault((row, col), (x, y, w, h, merge))
        drawn = read_boxes(os.path.join(folder, name + '.boxes.tsv'))
        spanned = {r for r in range(1, rows + 1) if span and r % span == 0}
        places = [(r, c) for r in range(1, rows + 1) for c in range(1, columns + 1) if not (r in spanned and c == 2)]
        found = 0
        for place in places:
            cell = found_cells.get(place)
            if cell is None:
                continue
            x, y, w, h, merge = cell
            if place[0] in spanned and place[1] == 1:
                partner = found_cells.get((place[0], 2))
                if merge == 0 or partner is None or partner[4] != merge:
                    continue
                w += partner[2]
            if all(x <= cx < x + w and y <= cy < y + h for cx, cy in drawn.get(place, [])):
                found += 1
        total_drawn += len(places)
        total_found += found
        print(f'{name:14} cells drawn {len(places):4} found {found:4} time {times[-1]:.2f} s')
    print(f'all {len(TABLES)} tables: cells drawn {total_drawn} found {total_found} '
          f'({100.0 * total_found / total_drawn:.1f} %), mean time per page {sum(times) / len(times):.2f} s')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
