#!/usr/bin/python3
"""Rendered ruled tables through the layout library's exported interface
(probe_page --ruled): each table comes back row by row, its cells in order
with a tab between them (an empty cell too), and its text reads at 99 % of
characters or better; a table set in a column of text is read where it
stands, between the text above and below it.

    test_table_pages.py PROBE_PAGE   (VARNEL_SHARED_DIR: the shared folder)
"""

import os
import subprocess
import sys
import tempfile
import unicodedata
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', 'render_pages'))
from render_pages import render_page  # noqa: E402
from test_real_pages import ENV, character_error  # noqa: E402

PROBE = None

# Cells of a few characters: kana, kanji and figures with separators.
GOODS = ('品名\t数量\t単価\t金額\n'
         'りんご\t12\t150\t1,800\n'
         'みかん\t30\t40\t1,200\n'
         'ぶどう\t5\t480\t2,400\n'
         'なし\t8\t210\t1,680\n'
         'もも\t3\t350\t1,050\n'
         '合計\t\t\t8,130\n')


def cells_of(text: str) -> list:
    """The rows of a tab-separated text, each a list of cells in NFKC form."""
    return [unicodedata.normalize('NFKC', row).split('\t') for row in text.split('\n') if row.strip()]


class TablePagesTest(unittest.TestCase):
    def read_table(self, way: str = '--ruled', **settings) -> None:
        with tempfile.TemporaryDirectory() as folder:
            page = render_page(folder, 'table', kind='ruled-table', text=GOODS, page='a5', dpi=300, **settings)
            run = subprocess.run([PROBE, way, page.tiff], capture_output=True, text=True, env=ENV,
                                 timeout=600)
            self.assertEqual(run.returncode, 0, run.stderr)
            with open(page.text, encoding='utf-8') as truth:
                expected = cells_of(truth.read())
            found = cells_of(run.stdout)
            # Row by row, every cell in its place: as many rows, as many cells in each.
            self.assertEqual(len(found), len(expected), run.stdout)
            for row, (got, want) in enumerate(zip(found, expected)):
                self.assertEqual(len(got), len(want), f'row {row}: {got} against {want}')
            self.assertLessEqual(character_error('cjk', page.text, run.stdout), 0.01)

    def test_ruled_grid_reads_cell_by_cell(self):
        self.read_table()

    def test_merged_cells_read_once_with_their_empty_partner(self):
        self.read_table(span_every=3)

    def test_table_without_frame_reads_cell_by_cell(self):
        self.read_table(frame='none')

    def test_image_read_on_its_own_finds_its_ruled_lines_and_reads_the_table_by_rows(self):
        # InstantRecognize lays out a page of its own: without the page's
        # ruled lines it would read the grid's columns one after the other.
        self.read_table('--instant')

    def test_page_holding_only_a_vertical_table_reads_it_down_its_columns(self):
        # The page's direction is left to layout: the table's cells, whose
        # text runs down, make it vertical, read from the right column by column.
        for dpi, size in ((300, 10.5), (200, 12)):
            with self.subTest(dpi=dpi), tempfile.TemporaryDirectory() as folder:
                page = render_page(folder, 'vtable', kind='vertical-table', page='a5', dpi=dpi, size_pt=size)
                run = subprocess.run([PROBE, '--ruled', page.tiff], capture_output=True, text=True, env=ENV,
                                     timeout=600)
                self.assertEqual(run.returncode, 0, run.stderr)
                with open(page.text, encoding='utf-8') as truth:
                    self.assertEqual(cells_of(run.stdout), cells_of(truth.read()))

    def test_table_in_a_text_column_is_read_where_it_stands(self):
        with tempfile.TemporaryDirectory() as folder:
            page = render_page(folder, 'columns', kind='columns-table', columns=2, page='a5', dpi=300)
            run = subprocess.run([PROBE, '--ruled', page.tiff], capture_output=True, text=True, env=ENV,
                                 timeout=600)
            self.assertEqual(run.returncode, 0, run.stderr)
            with open(page.text, encoding='utf-8') as truth:
                lines = truth.read().splitlines()
            # The table's rows, cell by cell, in one piece between the text
            # that stands above it and the text below it.
            expected = cells_of('\n'.join(line for line in lines if '\t' in line))
            found = [row for row in cells_of(run.stdout) if len(row) > 1]
            self.assertEqual(len(found), len(expected), run.stdout)
            for got, want in zip(found, expected):
                self.assertEqual(len(got), len(want), f'{got} against {want}')
            out_lines = run.stdout.split('\n')
            table_rows = [i for i, line in enumerate(out_lines) if '\t' in line]
            self.assertEqual(table_rows, list(range(table_rows[0], table_rows[0] + len(expected))))
            before = ''.join(out_lines[:table_rows[0]])
            after = ''.join(out_lines[table_rows[-1] + 1:])
            self.assertIn('画像の解像度', before)
            self.assertNotIn('明日の天気', before)
            self.assertTrue(after.lstrip().startswith('明日の天気'), after[:40])
            self.assertLessEqual(character_error('cjk', page.text, run.stdout), 0.02)


if __name__ == '__main__':
    PROBE = sys.argv.pop(1)
    unittest.main()
