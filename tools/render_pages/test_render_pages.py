#!/usr/bin/python3
"""Checks the rendered pages with readers that do not share the renderer's code:
tiffinfo for the TIFF tags, PIL for the pixels, Tesseract and cer.py for realism."""

import math
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True   # keep the source folder clean
sys.path.insert(0, HERE)
import render_pages  # noqa: E402
import layout_plans  # noqa: E402

SCRIPT = os.path.join(HERE, 'render_pages.py')
CER_TOOL = os.path.join(os.environ.get('VARNEL_SHARED_DIR', '/work/shared'), 'tools', 'cer.py')

# One row per page kind: (name, settings). Small pages keep the suite fast.
PAGE_ROWS = [
    ('horizontal_300', dict(kind='horizontal', dpi=300, page='a5', margin='12mm')),
    ('vertical_200', dict(kind='vertical', dpi=200, page='a5', margin='10mm', font='gothic')),
    ('english_400', dict(kind='english', dpi=400, page='1800x1400', margin='5mm')),
    ('table_300', dict(kind='table', dpi=300, page='1000x700', margin='2mm', rule_width='3px',
                       font='noto-sans')),
]


def em_pixels(settings: dict) -> float:
    return settings.get('size_pt', render_pages.PageRequest.size_pt) * settings['dpi'] / 72.0


def read_boxes(path: str) -> list:
    with open(path, encoding='utf-8') as table:
        header, *rows = [line.rstrip('\n').split('\t') for line in table]
    return [dict(zip(header, [row[0]] + [int(v) for v in row[1:]])) for row in rows]


def read_ink(tiff_path: str) -> np.ndarray:
    """Black pixels of the 1-bit page, as PIL decodes the TIFF."""
    with Image.open(tiff_path) as image:
        return ~np.asarray(image.convert('1'))


def tiffinfo(path: str) -> str:
    return subprocess.run(['tiffinfo', path], capture_output=True, text=True, check=True).stdout


def visible_characters(text_path: str) -> list:
    with open(text_path, encoding='utf-8') as text:
        return [c for c in text.read() if not c.isspace()]


def lines_of(boxes: list) -> list:
    """Boxes grouped by line index, in line order."""
    lines = {}
    for box in boxes:
        lines.setdefault(box['line'], []).append(box)
    return [lines[i] for i in sorted(lines)]


def centre(box: dict, axis: str) -> float:
    return (box['left'] + box['right']) / 2 if axis == 'x' else (box['top'] + box['bottom']) / 2


def covered_by_boxes(shape: tuple, boxes: list) -> np.ndarray:
    covered = np.zeros(shape, dtype=bool)
    for b in boxes:
        covered[b['top']:b['bottom'] + 1, b['left']:b['right'] + 1] = True
    return covered


def ndimage_label(mask: np.ndarray) -> tuple:
    """Connected components (4-neighbours) of a mask, by a flood fill of our own."""
    labels = np.zeros(mask.shape, dtype=np.int32)
    count = 0
    for y, x in zip(*np.nonzero(mask)):
        if labels[y, x]:
            continue
        count += 1
        stack = [(y, x)]
        labels[y, x] = count
        while stack:
            cy, cx = stack.pop()
            for ny, nx in ((cy - 1, cx), (cy + 1, cx), (cy, cx - 1), (cy, cx + 1)):
                if 0 <= ny < mask.shape[0] and 0 <= nx < mask.shape[1] and mask[ny, nx] and not labels[ny, nx]:
                    labels[ny, nx] = count
                    stack.append((ny, nx))
    return labels, count


def grown_by_one_pixel(mask: np.ndarray) -> np.ndarray:
    grown = mask.copy()
    grown[1:, :] |= mask[:-1, :]
    grown[:-1, :] |= mask[1:, :]
    grown[:, 1:] |= grown[:, :-1].copy()
    grown[:, :-1] |= grown[:, 1:].copy()
    return grown


def assert_same_bytes(test: unittest.TestCase, first: render_pages.RenderedPage,
                      second: render_pages.RenderedPage) -> None:
    for a, b in zip(first, second):
        with open(a, 'rb') as fa, open(b, 'rb') as fb:
            test.assertEqual(fa.read(), fb.read(), a)


class PageTestCase(unittest.TestCase):
    """Renders into a scratch folder that goes away with the test class."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    @classmethod
    def render(cls, name: str, **settings) -> render_pages.RenderedPage:
        return render_pages.render_page(cls.scratch.name, name, **settings)


class PageFilesTest(PageTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.pages = {name: (cls.render(name, **settings), settings) for name, settings in PAGE_ROWS}

    def each_page(self, kinds=render_pages.KINDS):
        for name, (page, settings) in self.pages.items():
            if settings['kind'] in kinds:
                with self.subTest(page=name):
                    yield page, settings

    def test_tiff_is_group4_bilevel_at_the_requested_resolution(self):
        for page, settings in self.each_page():
            info = tiffinfo(page.tiff)
            self.assertRegex(info, r'Bits/Sample: 1\b')
            self.assertIn('Compression Scheme: CCITT Group 4', info)
            dpi = settings['dpi']
            self.assertRegex(info, rf'Resolution: {dpi}, {dpi} pixels/inch')

    def test_png_is_8_bit_gray_with_the_resolution_and_the_same_ink(self):
        for page, settings in self.each_page():
            with Image.open(page.png) as image:
                self.assertEqual(image.mode, 'L')
                self.assertEqual(tuple(round(v) for v in image.info['dpi']), (settings['dpi'],) * 2)
                gray = np.asarray(image)
            np.testing.assert_array_equal(gray < 128, read_ink(page.tiff))

    def test_boxes_follow_the_text_one_per_visible_character(self):
        for page, _ in self.each_page():
            boxes = read_boxes(page.boxes)
            self.assertEqual([b['char'] for b in boxes], visible_characters(page.text))

    def test_boxes_are_tight_around_ink_inside_the_page(self):
        for page, _ in self.each_page():
            ink, boxes = read_ink(page.tiff), read_boxes(page.boxes)
            height, width = ink.shape
            for b in boxes:
                self.assertTrue(0 <= b['left'] <= b['right'] < width, b)
                self.assertTrue(0 <= b['top'] <= b['bottom'] < height, b)
                inside = ink[b['top']:b['bottom'] + 1, b['left']:b['right'] + 1]
                edges = (inside[0, :], inside[-1, :], inside[:, 0], inside[:, -1])
                self.assertTrue(all(edge.any() for edge in edges), f'loose box {b}')
            covered = covered_by_boxes(ink.shape, boxes)
            self.assertFalse(ink[grown_by_one_pixel(covered) & ~covered].any(),
                             'ink just outside the boxes')

    def test_only_table_rules_lie_outside_the_boxes(self):
        for page, settings in self.each_page():
            ink = read_ink(page.tiff)
            outside = ink & ~covered_by_boxes(ink.shape, read_boxes(page.boxes))
            if settings['kind'] == 'table':
                # Rules are full rows or columns of ink between the cells.
                rows, cols = np.nonzero(outside)
                full_rows = {r for r in set(rows) if outside[r].sum() > ink.shape[1] / 3}
                full_cols = {c for c in set(cols) if outside[:, c].sum() > ink.shape[0] / 3}
                self.assertTrue(all(r in full_rows or c in full_cols for r, c in zip(rows, cols)))
                self.assertEqual(len(full_cols), 5 * 3)   # five rules of three pixels
            else:
                self.assertFalse(outside.any())

    def test_horizontal_lines_share_a_band_and_run_left_to_right(self):
        for page, settings in self.each_page(('horizontal', 'english', 'table')):
            em, previous_top = em_pixels(settings), -1
            for line in lines_of(read_boxes(page.boxes)):
                xs = [centre(b, 'x') for b in line]
                self.assertEqual(xs, sorted(set(xs)))
                top, bottom = min(b['top'] for b in line), max(b['bottom'] for b in line)
                self.assertLess(bottom - top, 1.3 * em)
                self.assertGreater(top, previous_top + 0.8 * em)
                previous_top = top

    def test_vertical_columns_run_right_to_left_and_down(self):
        for page, settings in self.each_page(('vertical',)):
            em, previous_x = em_pixels(settings), float('inf')
            columns = lines_of(read_boxes(page.boxes))
            self.assertGreater(len(columns), 2)
            for column in columns:
                ys = [centre(b, 'y') for b in column]
                self.assertEqual(ys, sorted(set(ys)))
                middle = np.median([centre(b, 'x') for b in column])
                self.assertTrue(all(abs(centre(b, 'x') - middle) < 0.5 * em for b in column))
                self.assertLess(middle, previous_x - em)
                previous_x = middle

    def test_table_cells_carry_their_row_and_column(self):
        for page, _ in self.each_page(('table',)):
            boxes = read_boxes(page.boxes)
            with open(page.text, encoding='utf-8') as text:
                rows = [line.rstrip('\n').split('\t') for line in text]
            for b in boxes:
                self.assertEqual(b['line'], b['row'])
                self.assertIn(b['char'], rows[b['row']][b['col']])
            self.assertEqual({b['col'] for b in boxes}, {0, 1, 2, 3})


def read_rules(path: str) -> list:
    with open(path, encoding='utf-8') as table:
        header, *rows = [line.rstrip('\n').split('\t') for line in table]
    return [dict(zip(header, row[:2] + [int(v) for v in row[2:]])) for row in rows]


class RuledLinesTest(PageTestCase):
    """The lines file names every drawn line: the ink outside the character boxes is
    the lines' ink, and each line's rectangle holds its style's ink."""

    ROWS = [
        ('solid', dict(kind='ruled-table', page='a5')),
        ('double_frame_dotted_inside', dict(kind='ruled-table', page='a5', frame='double',
                                            inner_rules='dotted')),
        ('double_inside_400', dict(kind='ruled-table', page='a5', dpi=400, inner_rules='double')),
        ('dashed_inside', dict(kind='ruled-table', page='a5', inner_rules='dashed')),
        ('touching', dict(kind='ruled-table', page='a5', touch=True)),
        ('underlined_boxed_title', dict(kind='english', page='a5', title=True, boxed_title=True,
                                        underline=2)),
        ('side_lined_columns', dict(kind='vertical', page='a5', underline=2)),
    ]

    def test_the_lines_file_covers_all_ink_between_the_characters(self):
        for name, settings in self.ROWS:
            with self.subTest(page=name):
                page = self.render(name, dpi=settings.pop('dpi', 300), **settings)
                ink = read_ink(page.tiff)
                rules = read_rules(os.path.join(os.path.dirname(page.tiff), name + '.lines.tsv'))
                self.assertTrue(rules)
                on_rules = covered_by_boxes(ink.shape, rules)
                self.assertFalse((ink & ~on_rules & ~covered_by_boxes(ink.shape, read_boxes(page.boxes))).any())
                for r in rules:
                    band = ink[r['top']:r['bottom'] + 1, r['left']:r['right'] + 1]
                    along = band.any(axis=0 if r['direction'] == 'h' else 1)
                    if r['style'] == 'dotted':
                        self.assertTrue(0.2 < along.mean() < 0.5, r)
                    elif r['style'] == 'dashed':
                        self.assertTrue(0.5 < along.mean() < 0.7, r)
                    else:
                        self.assertTrue(along.all(), r)
                    if r['style'] == 'double':
                        full = band.all(axis=1 if r['direction'] == 'h' else 0)
                        self.assertFalse(full.all(), 'a double line has a white gap inside')

    def test_touching_text_reaches_into_its_lines(self):
        page = self.render('touch', kind='ruled-table', page='a5', touch=True)
        rules = [r for r in read_rules(os.path.join(os.path.dirname(page.tiff), 'touch.lines.tsv'))
                 if r['direction'] == 'h']
        boxes = read_boxes(page.boxes)
        rows_touching = {b['row'] for b in boxes for r in rules
                         if r['top'] <= b['bottom'] <= r['bottom'] and r['left'] <= b['left'] <= r['right']}
        self.assertEqual(rows_touching, {b['row'] for b in boxes})


class VerticalFormsTest(PageTestCase):
    """The vertical forms: commas and stops in the upper right of their cell, long vowel
    and brackets turned a quarter."""

    EM = 100          # 24 pt at 300 dpi
    MARGIN = 20

    def box_of(self, kind: str, char: str) -> tuple:
        """Box of `char`, the second character of a short text, relative to its em cell."""
        page = self.render(f'{kind}_{ord(char):x}', kind=kind, text=f'あ{char}い\n', size_pt=24,
                           page='400x400', margin=f'{self.MARGIN}px')
        box = read_boxes(page.boxes)[1]
        if kind == 'vertical':
            cell_left, cell_top = 400 - self.MARGIN - self.EM, self.MARGIN + self.EM
        else:
            cell_left, cell_top = self.MARGIN + self.EM, self.MARGIN
        return (box['left'] - cell_left, box['top'] - cell_top,
                box['right'] - cell_left, box['bottom'] - cell_top)

    def test_comma_and_stop_sit_in_the_upper_right_of_a_vertical_cell(self):
        for char in '、。':
            with self.subTest(char=char):
                left, top, _, bottom = self.box_of('vertical', char)
                self.assertGreater(left, self.EM / 2)
                self.assertLess(bottom, self.EM / 2)
                _, horizontal_top, _, _ = self.box_of('horizontal', char)
                self.assertGreater(horizontal_top, self.EM / 2)

    def test_long_vowel_and_brackets_turn_in_vertical_text(self):
        for char in 'ー「」（':
            with self.subTest(char=char):
                left, top, right, bottom = self.box_of('vertical', char)
                h_left, h_top, h_right, h_bottom = self.box_of('horizontal', char)
                vertical_is_wide = right - left > bottom - top
                horizontal_is_wide = h_right - h_left > h_bottom - h_top
                self.assertNotEqual(vertical_is_wide, horizontal_is_wide)


class ScalingTest(PageTestCase):
    def test_boxes_at_400_dpi_are_those_at_200_dpi_doubled_within_rounding(self):
        for kind in ('horizontal', 'english', 'vertical'):
            with self.subTest(kind=kind):
                low, high = (read_boxes(self.render(f'{kind}_{dpi}', kind=kind, dpi=dpi,
                                                    size_pt=12, page=f'{6 * dpi}x{4 * dpi}',
                                                    margin='6mm').boxes)
                             for dpi in (200, 400))
                self.assertEqual(len(low), len(high))
                self.assertGreater(len(low), 100)
                # Edges in 400-dpi pixels; an inclusive right or bottom edge ends a pixel later.
                errors = [2 * (lo[k] + end) - (hi[k] + end) for lo, hi in zip(low, high)
                          for k, end in (('left', 0), ('top', 0), ('right', 1), ('bottom', 1))]
                # 12 pt rounds to 33 and 67 pixel glyphs; with hinting and anti-aliasing single
                # edges move by up to 2 pixels at 200 dpi, but the layout must not drift.
                self.assertLessEqual(max(map(abs, errors)), 4)
                self.assertLess(np.mean(np.abs(errors)), 1.5)


class LayoutOptionsTest(PageTestCase):
    def test_title_spans_two_columns_filled_one_after_the_other(self):
        page_width = 1400
        page = self.render('title', kind='horizontal', title=True, columns=2,
                           page=f'{page_width}x1000', margin='40px')
        lines = lines_of(read_boxes(page.boxes))
        title, body = lines[0], lines[1:]
        title_middle = (title[0]['left'] + title[-1]['right']) / 2
        self.assertLess(abs(title_middle - page_width / 2), 0.02 * page_width)
        lefts = [line[0]['left'] for line in body]
        right_column = [i for i, left in enumerate(lefts) if left > page_width / 2]
        self.assertTrue(right_column, 'nothing in the second column')
        first = right_column[0]
        self.assertEqual(right_column, list(range(first, len(body))))
        self.assertLess(max(b['right'] for line in body[:first] for b in line), page_width / 2)
        self.assertAlmostEqual(body[first][0]['top'], body[0][0]['top'], delta=10)
        self.assertGreater(body[0][0]['top'], max(b['bottom'] for b in title))

    def test_spanning_paragraph_stands_over_the_columns_it_spans_only(self):
        # Three columns, the first paragraph across the first two: they start
        # under it, the third at the top beside it; read in that order.
        page_width = 1500
        text = 'alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron\n' + \
            'one two three four five six seven eight nine ten eleven twelve thirteen\n' * 6
        page = self.render('spanning', kind='english', columns=3, spanning=2, text=text,
                           page=f'{page_width}x900', margin='40px')
        lines = lines_of(read_boxes(page.boxes))
        # Only the spanning paragraph's lines are wider than a column, and they come first.
        wide = [i for i, line in enumerate(lines) if line[-1]['right'] - line[0]['left'] > page_width / 3]
        self.assertEqual(wide, list(range(len(wide))))
        self.assertGreater(len(wide), 1)
        spanning = lines[:len(wide)]
        spanning_bottom = max(b['bottom'] for line in spanning for b in line)
        spanning_right = max(b['right'] for line in spanning for b in line)
        third = page_width * 2 / 3
        self.assertGreater(spanning_right, page_width / 3)
        self.assertLess(spanning_right, third)
        body = lines[len(spanning):]
        columns = [min(2, int(line[0]['left'] * 3 // page_width)) for line in body]
        self.assertEqual(columns, sorted(columns))
        self.assertEqual(set(columns), {0, 1, 2})
        for line, column in zip(body, columns):
            if column < 2:
                self.assertGreater(line[0]['top'], spanning_bottom)
        self.assertLess(body[columns.index(2)][0]['top'], spanning_bottom)
        with self.assertRaises(ValueError):
            self.render('too_wide', kind='english', columns=2, spanning=3)

    def test_black_corners_fill_both_images_where_the_turn_opens_them(self):
        page = self.render('black_corners', kind='english', page='600x400', margin='40px', rotate=5,
                           black_corners=True)
        with Image.open(page.png) as image:
            gray = np.asarray(image.convert('L'))
        ink = read_ink(page.tiff)
        for y, x in ((0, 0), (0, -1), (-1, 0), (-1, -1)):
            self.assertLess(gray[y, x], 16)
            self.assertTrue(ink[y, x])
        middle = gray.shape[0] // 2, gray.shape[1] // 2
        self.assertGreater(gray[middle], 200)
        with self.assertRaises(ValueError):
            self.render('upright_black', kind='english', black_corners=True)

    def test_table_stands_in_its_column_with_text_above_below_and_beside(self):
        page = self.render('columns_table', kind='columns-table', columns=2, page='a5')
        boxes = read_boxes(page.boxes)
        with open(page.text, encoding='utf-8') as text:
            lines = text.read().splitlines()
        table_lines = [i for i, line in enumerate(lines) if '\t' in line]
        first, last = table_lines[0], table_lines[-1]
        self.assertEqual(table_lines, list(range(first, last + 1)), 'the table is read in one piece')
        cells = [b for b in boxes if b['row'] >= 0]
        text = [b for b in boxes if b['row'] < 0]
        self.assertEqual({b['line'] for b in cells}, set(table_lines))
        table_left = min(b['left'] for b in cells)
        table_right = max(b['right'] for b in cells)
        table_top = min(b['top'] for b in cells)
        table_bottom = max(b['bottom'] for b in cells)
        same_column = [b for b in text if b['left'] < table_right and b['right'] > table_left]
        self.assertTrue(any(b['bottom'] < table_top and b['line'] < first for b in same_column))
        self.assertTrue(any(b['top'] > table_bottom and b['line'] > last for b in same_column))
        beside = [b for b in text if b['left'] > table_right and table_top < b['top'] < table_bottom]
        self.assertTrue(beside, 'the next column stands beside the table')
        self.assertTrue(all(b['line'] > last for b in beside), 'read after the first column')

    def test_magazine_columns_photo_caption_and_quote_in_reading_order(self):
        for kind in render_pages.MAGAZINE_KINDS:
            with self.subTest(kind=kind):
                page = self.render(kind, kind=kind, page='a4', dpi=200, size_pt=9.5, margin='12mm')
                width = render_pages.page_pixels('a4', 200)[0]
                lines = lines_of(read_boxes(page.boxes))
                # Which third of the page each body line starts in, in text order.
                thirds = [min(2, int(line[0]['left'] * 3 / width)) for line in lines[1:]]
                self.assertEqual(thirds, sorted(thirds), 'the columns are read one after the other')
                self.assertEqual(set(thirds), {0, 1, 2})
                ink = read_ink(page.tiff)
                boxed = covered_by_boxes(ink.shape, read_boxes(page.boxes))
                # The photograph: ink outside every box, in the last column above its first line.
                last_column = [line for line, third in zip(lines[1:], thirds) if third == 2]
                free = ink & ~grown_by_one_pixel(boxed)
                photo_rows = np.nonzero(free[:, width * 2 // 3:].any(axis=1))[0]
                self.assertLess(photo_rows.max(), last_column[0][0]['top'], 'the caption and text follow the photo')
                photo = ink[photo_rows.min():photo_rows.max() + 1, width * 2 // 3:]
                # Halftone: many small dots covering a fair share of it, none as large as a letter.
                self.assertTrue(0.1 < photo.mean() < 0.9)
                em = 9.5 * 200 / 72
                dots, count = ndimage_label(photo)
                self.assertGreater(count, 500)
                # The caption is smaller than the body; the pull quote larger, within the middle column.
                heights = [max(b['bottom'] for b in line) - min(b['top'] for b in line) for line in lines[1:]]
                body_height = sorted(heights)[len(heights) // 2]
                self.assertLess(heights[thirds.index(2)], body_height)
                self.assertTrue(any(h > 1.2 * body_height for h, t in zip(heights, thirds) if t == 1))
                self.assertLess(em, photo.shape[1])

    def test_gray_photograph_varies_smoothly_and_wear_breaks_strokes(self):
        page = self.render('gray_photo', kind='magazine', picture='gray', page='a5', dpi=150, margin='10mm')
        with Image.open(page.png) as image:
            gray = np.asarray(image)
        # A smooth photograph: many gray levels, neighbours close to each other.
        region = gray[gray.shape[0] // 6:gray.shape[0] // 4, gray.shape[1] * 3 // 4:gray.shape[1] - 40]
        self.assertGreater(len(np.unique(region)), 40)
        self.assertLess(np.abs(np.diff(region.astype(int), axis=1)).mean(), 4)
        text = '　春の朝、窓を開けると、やわらかな風が部屋に入ってきた。\n' * 3
        fresh = self.render('fresh', kind='vertical', text=text, page='800x900', margin='40px')
        worn = self.render('worn', kind='vertical', text=text, page='800x900', margin='40px', worn=0.6)
        self.assertEqual(read_boxes(fresh.boxes), read_boxes(worn.boxes))
        kept = read_ink(worn.tiff).sum() / read_ink(fresh.tiff).sum()
        self.assertTrue(0.5 < kept < 0.97, kept)
        with Image.open(worn.png) as image:
            self.assertLess(int(np.asarray(image).max()), 255, 'the paper has yellowed')

    def test_vertical_tiers_heading_ruby_and_rules(self):
        text = ('春の日\n' + '　春の朝、窓を開けると、やわらかな風が部屋に入ってきた。庭の桜はもう満開です。\n' * 8)
        page = self.render('tiers', kind='vertical', text=text, tiers=2, title=True, ruby=True,
                           tier_rule=True, touching_rule=True, page='1300x1700', margin='100px',
                           line_spacing=1.8)
        boxes = read_boxes(page.boxes)
        ruby = [b for b in boxes if b['line'] < 0]
        heading, *columns = lines_of([b for b in boxes if b['line'] >= 0])
        self.assertGreater(heading[0]['right'] - heading[0]['left'],
                           1.5 * (columns[0][0]['right'] - columns[0][0]['left']), 'the heading is larger')
        self.assertTrue(all(h['left'] > c['right'] for h in heading for c in columns[0]), 'heading at the right')
        first_bottom = max(b['bottom'] for b in columns[0])
        upper = [c for c in columns if min(b['top'] for b in c) < first_bottom]
        lower = [c for c in columns if min(b['top'] for b in c) > first_bottom]
        self.assertTrue(upper and lower and len(upper) + len(lower) == len(columns), 'columns in two tiers')
        gap_top = max(b['bottom'] for c in upper for b in c)
        gap_bottom = min(b['top'] for c in lower for b in c)
        self.assertLess(gap_top, gap_bottom, 'the tiers do not overlap')
        self.assertLess(columns.index(upper[-1]), columns.index(lower[0]), 'the upper tier is read first')
        self.assertTrue(ruby, 'ruby was set')
        ruby_size = max(b['bottom'] - b['top'] for b in ruby)
        self.assertLess(ruby_size, 0.7 * (columns[0][0]['bottom'] - columns[0][0]['top']), 'ruby is small')
        # The rule between the tiers is ink inside the gap that no box covers.
        ink = read_ink(page.tiff)
        covered = covered_by_boxes(ink.shape, boxes)
        gap_ink = ink[gap_top + 1:gap_bottom] & ~covered[gap_top + 1:gap_bottom]
        self.assertTrue(gap_ink.any(axis=1).any(), 'a rule lies between the tiers')
        # A rule runs down the first column's left edge, inside its characters' boxes.
        first = columns[0]
        top, bottom = min(b['top'] for b in first), max(b['bottom'] for b in first)
        left, right = min(b['left'] for b in first), max(b['right'] for b in first)
        inked_rows = [ink[top:bottom + 1, x].mean() for x in range(left, right + 1)]
        self.assertGreater(max(inked_rows[:10]), 0.95, 'a vertical rule touches the first column')

    def test_vertical_table_sets_cells_down_its_columns_read_from_the_right(self):
        page = self.render('vertical_table', kind='vertical-table', text='品名\t数量\nりんご/青森\t十二\n',
                           page='800x900', margin='40px')
        with open(page.text, encoding='utf-8') as text:
            self.assertEqual(text.read(), '品名\t数量\nりんご青森\t十二\n')
        boxes = read_boxes(page.boxes)
        column = {c: [b for b in boxes if b['col'] == c] for c in (0, 1)}
        self.assertGreater(min(b['left'] for b in column[0]), max(b['right'] for b in column[1]),
                           'the first table column stands at the right')
        for c, cells in column.items():
            self.assertTrue(all(b['line'] == c for b in cells))
            self.assertLess(max(b['bottom'] for b in cells if b['row'] == 0),
                            min(b['top'] for b in cells if b['row'] == 1), 'rows run down')
        # A cell broken by '/' goes on in a column to the left of its first.
        cell = [b for b in column[1] if b['row'] == 0]
        self.assertEqual(''.join(b['char'] for b in cell), 'りんご青森')
        self.assertGreater(cell[0]['left'], cell[-1]['right'])
        # The rules between the cells are ink that no box covers, between the columns.
        ink = read_ink(page.tiff)
        covered = covered_by_boxes(ink.shape, boxes)
        rows = slice(min(b['top'] for b in boxes), max(b['bottom'] for b in boxes) + 1)
        between = slice(max(b['right'] for b in column[1]) + 1, min(b['left'] for b in column[0]))
        uncovered = ink[rows, between] & ~covered[rows, between]
        self.assertTrue(uncovered.all(axis=0).any(), 'a rule parts the columns')

    def test_speckles_cover_the_requested_share_and_leave_the_boxes_alone(self):
        clean = self.render('clean', kind='english', page='1200x900', margin='5mm')
        specked = self.render('specked', kind='english', page='1200x900', margin='5mm',
                              speckle=0.01, speckle_size='2px', seed=7)
        boxes = read_boxes(specked.boxes)
        self.assertEqual(boxes, read_boxes(clean.boxes))
        ink = read_ink(specked.tiff)
        outside = ~covered_by_boxes(ink.shape, boxes)
        self.assertAlmostEqual(ink[outside].mean(), 0.01, delta=0.002)

    def test_lighting_dims_only_the_png_towards_the_bottom_right(self):
        plain = self.render('plain', kind='horizontal', page='800x600', margin='5mm')
        lit = self.render('lit', kind='horizontal', page='800x600', margin='5mm', lighting=0.5)
        with open(plain.tiff, 'rb') as a, open(lit.tiff, 'rb') as b:
            self.assertEqual(a.read(), b.read())
        with Image.open(lit.png) as image:
            gray = np.asarray(image)
        self.assertEqual(gray[0, 0], 255)
        self.assertAlmostEqual(int(gray[-1, -1]), 128, delta=1)
        self.assertTrue((np.diff(gray[-1, :].astype(int)) <= 0).all())

    def test_scan_look_degrades_only_the_png_and_keeps_its_ink_where_the_text_is(self):
        plain = self.render('clean', kind='english', page='800x600', margin='5mm')
        scanned = self.render('scanned', kind='english', page='800x600', margin='5mm',
                              blur=0.8, noise=10, jpeg=60, seed=3)
        with open(plain.tiff, 'rb') as a, open(scanned.tiff, 'rb') as b:
            self.assertEqual(a.read(), b.read())
        self.assertEqual(read_boxes(plain.boxes), read_boxes(scanned.boxes))
        with Image.open(plain.png) as a, Image.open(scanned.png) as b:
            clean, noisy = np.asarray(a).astype(int), np.asarray(b).astype(int)
        self.assertEqual(noisy.shape, clean.shape)
        paper = clean == 255
        # Noise of sigma 10 leaves the paper about 8 gray levels off on average.
        self.assertGreater(np.abs(noisy[paper] - 255).mean(), 4)
        # The ink still reads as ink: dark where the clean page is black.
        self.assertLess(noisy[clean == 0].mean(), 100)
        with self.assertRaises(ValueError):
            self.render('bad', kind='english', page='200x200', margin='5mm', jpeg=100)

    def test_old_print_fills_thins_and_fades_the_png_ink_only(self):
        settings = dict(kind='horizontal', page='600x300', margin='5mm', dpi=200)
        plain = self.render('plain', **settings)
        filled = self.render('filled', strokes=1, **settings)
        broken = self.render('broken', strokes=-0.5, **settings)
        faded = self.render('faded', ink_fade=0.8, seed=4, **settings)
        for page in (filled, broken, faded):
            with open(plain.tiff, 'rb') as a, open(page.tiff, 'rb') as b:
                self.assertEqual(a.read(), b.read())
            self.assertEqual(read_boxes(plain.boxes), read_boxes(page.boxes))

        def ink(page):
            with Image.open(page.png) as image:
                return np.asarray(image).astype(int)
        clean = ink(plain)
        dark = clean < 128
        # One pixel of spread ink grows every stroke by a pixel on each side;
        # half a pixel worn away leaves less ink, and no new ink.
        self.assertGreater((ink(filled) < 128).sum(), 1.5 * dark.sum())
        self.assertLess((ink(broken) < 128).sum(), dark.sum())
        self.assertFalse(((ink(broken) < 128) & ~dark).any())
        # Uneven ink: paper stays paper, strokes lighten by different amounts
        # from place to place, some past the ink threshold (broken strokes).
        fade = ink(faded)
        self.assertTrue((fade[clean == 255] == 255).all())
        solid = clean == 0
        self.assertGreater(fade[solid].std(), 20)
        self.assertTrue(0 < (fade[solid] >= 128).mean() < 0.5)
        with self.assertRaises(ValueError):
            self.render('bad', ink_fade=1.5, **settings)

    def test_same_arguments_give_the_same_bytes_and_the_seed_matters(self):
        settings = dict(kind='vertical', page='800x800', margin='5mm', speckle=0.001)
        first, second = self.render('one', **settings), self.render('two', **settings)
        other_seed = self.render('three', seed=1, **settings)
        assert_same_bytes(self, first, second)
        with open(first.tiff, 'rb') as fa, open(other_seed.tiff, 'rb') as fc:
            self.assertNotEqual(fa.read(), fc.read())


class SpreadTest(PageTestCase):
    """Two facing pages of a book on a scanner bed, with the text lines' boxes."""

    SETTINGS = dict(page='500x700', dpi=100, margin='40px', size_pt=12, seed=7)

    def read_text_lines(self, page: render_pages.RenderedPage) -> list:
        with open(page.text[:-len('.txt')] + '.textlines.tsv', encoding='utf-8') as table:
            header, *rows = [line.rstrip('\n').split('\t') for line in table]
        self.assertEqual(header, ['direction', 'left', 'top', 'right', 'bottom'])
        return [(row[0], *[int(v) for v in row[1:]]) for row in rows]

    def test_text_line_boxes_bound_each_line_and_page_numbers_end_each_page(self):
        for kind in render_pages.SPREAD_KINDS:
            with self.subTest(kind=kind):
                page = self.render('spread_' + kind, kind=kind, spread=True, **self.SETTINGS)
                boxes = read_boxes(page.boxes)
                self.assertEqual([b['char'] for b in boxes], visible_characters(page.text))
                with open(page.text, encoding='utf-8') as text:
                    lines = text.read().splitlines()
                truth = self.read_text_lines(page)
                self.assertEqual(len(truth), len(lines))
                for (direction, *rect), own in zip(truth, lines_of([b for b in boxes if b['line'] >= 0])):
                    self.assertEqual(rect, [min(b['left'] for b in own), min(b['top'] for b in own),
                                            max(b['right'] for b in own), max(b['bottom'] for b in own)])
                with Image.open(page.png) as image:
                    width, height = image.size
                self.assertTrue(all(0 <= r[1] <= r[3] < width and 0 <= r[2] <= r[4] < height for r in truth))
                numbers = [i for i, line in enumerate(lines) if line.isdigit()]
                self.assertEqual(len(numbers), 2, 'one page number a page')
                self.assertEqual(int(lines[numbers[1]]) - int(lines[numbers[0]]), 1 if kind != 'vertical' else -1)
                self.assertEqual([truth[i][0] for i in numbers], ['h', 'h'])
                # Reading order: the left page first, on vertical spreads the right one.
                first_left = truth[0][1] < width // 2
                self.assertEqual(first_left, kind != 'vertical')
                if kind == 'vertical':
                    self.assertEqual({d for i, (d, *_) in enumerate(truth) if i not in numbers}, {'v'})

    def test_bed_paper_edges_fold_and_clips_as_on_a_scan(self):
        page = self.render('spread_look', kind='horizontal', spread=True, fold_clips=True, **self.SETTINGS)
        with Image.open(page.png) as image:
            gray = np.asarray(image).astype(int)
        height, width = gray.shape
        page_width, page_height = render_pages.page_pixels('500x700', 100)
        side = round(render_pages.BED_MARGIN_SIDE * page_width)
        top = round(render_pages.BED_MARGIN_TOP * page_height)
        middle = width // 2
        bed = np.median(gray[:top // 2, :side // 2])
        paper = np.median(gray[top + page_height // 2:top + page_height // 2 + 20, side + 5:side + 15])
        fold = np.median(gray[top + page_height // 4:top + 3 * page_height // 4, middle - 1:middle + 2])
        stack = np.min(gray[height // 2, side - round(render_pages.PAGE_STACK_WIDTH[0] * page_width):side])
        clip = np.median(gray[:top // 2, middle - 1:middle + 2])
        self.assertGreater(bed, paper, 'the bed is lighter than the paper')
        self.assertLess(fold, paper - 60, 'the fold is a dark band')
        self.assertLess(stack, paper - 40, 'the stacked leaves are dark beside the outer side')
        self.assertLess(clip, 40, 'a black clip holds the fold at the top')
        near_fold = np.median(gray[top + 30:top + page_height - 30, middle - 12:middle - 6])
        self.assertLess(near_fold, paper, 'the shadow darkens the paper towards the fold')

    def test_same_seed_same_bytes_other_seed_other_spread(self):
        first = self.render('seed_a', kind='english', spread=True, **self.SETTINGS)
        again = self.render('seed_b', kind='english', spread=True, **self.SETTINGS)
        other = self.render('seed_c', kind='english', spread=True, **dict(self.SETTINGS, seed=8))
        assert_same_bytes(self, first, again)
        with open(first.png, 'rb') as fa, open(other.png, 'rb') as fc:
            self.assertNotEqual(fa.read(), fc.read())

    def test_sheets_dark_bed_and_deep_fold(self):
        plain = self.render('look_plain', kind='horizontal', spread=True, **self.SETTINGS)
        looks = self.render('look_more', kind='horizontal', spread=True, sheets=5, dark_bed=True, deep_fold=True,
                            **self.SETTINGS)
        page_width, page_height = render_pages.page_pixels('500x700', 100)
        side = round(render_pages.BED_MARGIN_SIDE * page_width)
        top = round(render_pages.BED_MARGIN_TOP * page_height)
        with Image.open(plain.png) as a, Image.open(looks.png) as b:
            plain_gray, gray = np.asarray(a).astype(int), np.asarray(b).astype(int)
        middle = gray.shape[1] // 2
        paper = np.median(gray[top + page_height // 2:top + page_height // 2 + 20, side + 5:side + 15])
        self.assertLess(np.median(gray[:top // 2, :side // 2]), paper - 100, 'the bed is dark')
        # Past the left page's outer side, across the stack at mid height: a dark line per sheet.
        stack = gray[top + page_height // 2, side - 5 * 7:side]
        dark = stack < (stack.max() + stack.min()) / 2
        self.assertEqual(int(np.sum(dark[1:] & ~dark[:-1]) + dark[0]), 5, 'five separate sheet edges')
        # A fold shadow deeper and wider than the plain one, a tenth of the page from the fold.
        row = slice(top + 30, top + page_height - 30)
        near = slice(middle - page_width // 10 - 3, middle - page_width // 10 + 3)
        self.assertLess(np.median(gray[row, near]), np.median(plain_gray[row, near]) - 20)

    def test_turned_spread_keeps_line_boxes_round_their_characters(self):
        page = self.render('spread_turned', kind='english', spread=True, rotate=1.5, **self.SETTINGS)
        boxes = read_boxes(page.boxes)
        truth = self.read_text_lines(page)
        for (direction, *rect), own in zip(truth, lines_of(boxes)):
            self.assertEqual(rect, [min(b['left'] for b in own), min(b['top'] for b in own),
                                    max(b['right'] for b in own), max(b['bottom'] for b in own)])
        ink = read_ink(page.tiff)
        self.assertTrue(all(ink[b['top']:b['bottom'] + 1, b['left']:b['right'] + 1].any() for b in boxes),
                        'every box lies on its turned character')
        # The lines run at the slant: a long line's ends stand at different heights.
        longest = max(lines_of(boxes), key=len)
        self.assertGreater(abs(centre(longest[0], 'y') - centre(longest[-1], 'y')), 3)
        with Image.open(page.png) as image:
            gray = np.asarray(image).astype(int)
        self.assertGreater(gray[0, 0], 200, 'the corners the turn opens are bed')

    def test_bad_spread_choices_fail(self):
        for settings, message in ((dict(kind='table', spread=True), 'spreads are of'),
                                  (dict(kind='vertical', spread=True, turn=90), 'spreads are of'),
                                  (dict(kind='horizontal', fold_clips=True), 'go with a spread'),
                                  (dict(kind='horizontal', sheets=3), 'go with a spread'),
                                  (dict(kind='horizontal', dark_bed=True), 'go with a spread'),
                                  (dict(kind='horizontal', deep_fold=True), 'go with a spread'),
                                  (dict(kind='horizontal', spread=True, sheets=-1), 'sheets must not be negative')):
            with self.subTest(settings=settings), self.assertRaisesRegex(ValueError, message):
                self.render('bad_spread', page='400x400', margin='5mm', **settings)


class CameraTest(PageTestCase):
    """A page photographed on a desk in perspective through a barrel lens."""

    SETTINGS = dict(page='500x700', dpi=100, margin='40px', size_pt=12)
    CORNERS = (0.1, 0.08, 0.9, 0.12, 0.94, 0.95, 0.04, 0.9)

    def read_corners(self, page: render_pages.RenderedPage) -> list:
        with open(page.text[:-len('.txt')] + '.corners.tsv', encoding='utf-8') as table:
            header, *rows = [line.rstrip('\n').split('\t') for line in table]
        self.assertEqual(header, ['corner', 'x', 'y'])
        return [(float(x), float(y)) for _, x, y in rows]

    def test_corners_land_where_asked_and_the_lens_pulls_them_in(self):
        flat = self.render('camera_straight', perspective=self.CORNERS, **self.SETTINGS)
        bent = self.render('camera_barrel', perspective=self.CORNERS, barrel=-0.1, **self.SETTINGS)
        with Image.open(flat.png) as image:
            width, height = image.size
            photo = np.asarray(image)
        self.assertEqual((width, height), (600, 840))
        asked = [(self.CORNERS[2 * i] * width, self.CORNERS[2 * i + 1] * height) for i in range(4)]
        for (x, y), (ax, ay) in zip(self.read_corners(flat), asked):
            self.assertAlmostEqual(x, ax, delta=0.01)
            self.assertAlmostEqual(y, ay, delta=0.01)
        # The desk shows at the photograph's corners, the paper inside the page.
        self.assertEqual(photo[0, 0], render_pages.DESK_TONE)
        self.assertGreater(photo[height // 2, 60], 200)
        # A barrel lens pulls every corner towards the middle.
        for (x, y), (fx, fy) in zip(self.read_corners(bent), self.read_corners(flat)):
            self.assertLess(math.hypot(x - width / 2, y - height / 2), math.hypot(fx - width / 2, fy - height / 2))
        # The text is that of the page; the boxes lie in the photograph.
        with open(flat.text, encoding='utf-8') as a, open(bent.text, encoding='utf-8') as b:
            self.assertEqual(a.read(), b.read())
        for box in read_boxes(bent.boxes):
            self.assertTrue(0 <= box['left'] <= box['right'] < width and 0 <= box['top'] <= box['bottom'] < height)

    def test_wrong_corner_counts_are_refused(self):
        with self.assertRaises(ValueError):
            self.render('camera_wrong', perspective=(0.1, 0.1, 0.9), **self.SETTINGS)


class CommandLineTest(PageTestCase):
    def run_script(self, *arguments) -> subprocess.CompletedProcess:
        return subprocess.run(['/usr/bin/python3', SCRIPT, '--out', self.scratch.name, *arguments],
                              capture_output=True, text=True)

    def test_text_file_becomes_the_named_page(self):
        source = os.path.join(self.scratch.name, 'input.txt')
        with open(source, 'w', encoding='utf-8') as text:
            text.write('一行目です。\n\n二行目です。\n')
        done = self.run_script('--text', source, '--name', 'cli', '--page', '600x300',
                               '--margin', '20px', '--dpi', '200', '--font', 'noto-serif')
        self.assertEqual(done.returncode, 0, done.stderr)
        names = [os.path.basename(p) for p in done.stdout.split()]
        self.assertEqual(names, ['cli.tif', 'cli.png', 'cli.txt', 'cli.boxes.tsv'])
        with open(os.path.join(self.scratch.name, 'cli.txt'), encoding='utf-8') as text:
            self.assertEqual(text.read(), '一行目です。\n二行目です。\n')

    def test_bad_choices_fail_with_a_message(self):
        for arguments, message in (
                (['--margin', '20'], 'needs a unit'),
                (['--page', 'letter'], 'neither a4'),
                (['--kind', 'table', '--page', '300x300'], 'wider than the text area'),
                (['--text', '/nonexistent/text.txt'], 'No such file')):
            with self.subTest(arguments=arguments):
                done = self.run_script(*arguments)
                self.assertEqual(done.returncode, 1)
                self.assertIn(message, done.stderr)

    def test_text_that_does_not_fit_is_left_out_of_page_and_truth_alike(self):
        done = self.run_script('--kind', 'english', '--page', '600x200', '--margin', '10px',
                               '--name', 'overflow')
        self.assertEqual(done.returncode, 0)
        self.assertIn('did not fit', done.stderr)
        prefix = os.path.join(self.scratch.name, 'overflow')
        boxes = read_boxes(prefix + '.boxes.tsv')
        self.assertEqual([b['char'] for b in boxes], visible_characters(prefix + '.txt'))
        self.assertLess(len(boxes), len([c for c in render_pages.SAMPLES['english']
                                         if not c.isspace()]))


class LayoutPlansTest(PageTestCase):
    """Pages from random layout plans: their text in reading order, their scan faults."""
    # Seeds whose plans are a Japanese page set across, a vertical one and an English one.
    SEEDS = ((1, 'jpn'), (2, 'jpn_vert'), (3, 'eng'))

    def plan(self, seed: int):
        return layout_plans.render_plan(self.scratch.name, f'plan_{seed}', seed)

    @staticmethod
    def line_boxes(boxes: list) -> dict:
        lines = {}
        for box in boxes:
            old = lines.get(box['line'], (box['left'], box['top'], box['right'], box['bottom']))
            lines[box['line']] = (min(old[0], box['left']), min(old[1], box['top']),
                                  max(old[2], box['right']), max(old[3], box['bottom']))
        return lines

    def test_no_line_read_later_stands_before_an_earlier_one_in_its_column(self):
        for seed, language in self.SEEDS:
            with self.subTest(seed=seed):
                page = self.plan(seed)
                self.assertEqual(page.tess_lang, language)
                with open(page.text, encoding='utf-8') as text:
                    lines = text.read().splitlines()
                boxes = read_boxes(page.tiff[:-4] + '.boxes.tsv')
                self.assertEqual(len(boxes), sum(len(''.join(line.split())) for line in lines))
                found = self.line_boxes(boxes)
                vertical = language.endswith('_vert')
                # Across a column (the other axis): a later line before an earlier one it overlaps by half.
                across, along = ((1, 3), (0, 2)) if vertical else ((0, 2), (1, 3))
                order = sorted(found)
                for i, earlier in enumerate(order):
                    a = found[earlier]
                    for later in order[i + 1:]:
                        b = found[later]
                        common = min(a[across[1]], b[across[1]]) - max(a[across[0]], b[across[0]])
                        narrower = min(a[across[1]] - a[across[0]], b[across[1]] - b[across[0]])
                        if common <= narrower / 2:
                            continue
                        before = b[along[0]] > a[along[1]] if vertical else b[along[1]] < a[along[0]]
                        self.assertFalse(before, f'line {later} {b} stands before line {earlier} {a}')

    def test_the_scan_is_turned_and_degraded_and_the_same_seed_gives_the_same_bytes(self):
        page = self.plan(3)
        with Image.open(page.png) as png:
            scan, dpi = np.asarray(png), round(png.info['dpi'][0])
        with Image.open(page.tiff) as print_:
            self.assertEqual(print_.size, scan.shape[::-1])
        width, height = render_pages.page_pixels('a4', dpi)
        turn = math.degrees(math.asin((scan.shape[1] - width) / height)) if scan.shape[1] > width else 0
        self.assertGreaterEqual(turn, layout_plans.TURN_RANGE[0] * 0.9)
        self.assertLessEqual(turn, layout_plans.TURN_RANGE[1] * 1.1)
        self.assertGreater(len(np.unique(scan)), 2, 'the scan keeps gray levels')
        with open(page.png, 'rb') as first:
            before = first.read()
        self.plan(3)
        with open(page.png, 'rb') as second:
            self.assertEqual(before, second.read())


class TesseractTest(PageTestCase):
    """A short page of each writing direction reads back almost exactly."""

    JAPANESE = '今日は晴れて、風がとても気持ちよい。\n私は駅まで歩いて行きました。\n'
    ENGLISH = 'The quick brown fox jumps over the lazy dog.\nPack my box with five dozen liquor jugs.\n'
    # (kind, Tesseract language, page segmentation mode, cer.py mode, text)
    ROWS = [
        ('horizontal', 'jpn', '6', 'cjk', JAPANESE),
        ('vertical', 'jpn_vert', '5', 'cjk', JAPANESE),
        ('english', 'eng', '6', 'latin', ENGLISH),
    ]

    def test_tesseract_reads_the_page_back(self):
        for kind, language, psm, mode, text in self.ROWS:
            with self.subTest(kind=kind):
                page = self.render(f'ocr_{kind}', kind=kind, text=text, size_pt=12,
                                   page='1400x1000' if kind == 'vertical' else '1800x500',
                                   margin='40px')
                hypothesis = os.path.join(self.scratch.name, f'ocr_{kind}.hyp.txt')
                with open(hypothesis, 'w', encoding='utf-8') as out:
                    subprocess.run(['tesseract', page.tiff, 'stdout', '-l', language, '--psm', psm],
                                   stdout=out, stderr=subprocess.DEVNULL, check=True,
                                   env=dict(os.environ, OMP_THREAD_LIMIT='1'))
                scored = subprocess.run(['/usr/bin/python3', CER_TOOL, mode, page.text, hypothesis],
                                        capture_output=True, text=True, check=True).stdout
                cer = float(scored.split()[3])
                self.assertLess(cer, 0.05, scored)


if __name__ == '__main__':
    unittest.main(verbosity=1)
