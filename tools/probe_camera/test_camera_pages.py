#!/usr/bin/python3
"""Rendered camera pages: a page photographed at an angle through a lens with
barrel distortion, unevenly lit, on a desk. The corners the perspective library
finds lie within 1 % of the photograph's diagonal of the true ones, and the
page the layout library straightens (distortion mode 1) reads within two points
of character error of the same page scanned flat.

    test_camera_pages.py PROBE_CAMERA PROBE_PAGE   (VARNEL_SHARED_DIR: the shared folder)

The first page tuned the search and the lens fit; the second, with its own
perspective, lens and text, was measured once they were fixed.
"""

import math
import os
import subprocess
import sys
import tempfile
import unittest

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'render_pages'))
from render_pages import render_page  # noqa: E402

PROBE_CAMERA = None
PROBE_PAGE = None
SHARED = os.environ.get('VARNEL_SHARED_DIR', os.path.join(HERE, '..', '..', '..', 'shared'))
ENV = dict(os.environ, OMP_THREAD_LIMIT='1', QT_QPA_PLATFORM='offscreen')

UNTUNED_TEXT = ('駅前の商店街では、朝から野菜や果物を並べる声が聞こえる。\n'
                '図書館の窓際の席は、午後になると日差しが入って暖かい。\n'
                '来週の会議では、新しい計画の予算と日程を決める予定です。\n'
                '子供たちは公園で走り回り、犬は木陰で静かに眠っている。\n')

CASES = [
    # (name, perspective, barrel, lighting, text)
    ('tuning', (0.1, 0.06, 0.88, 0.1, 0.93, 0.95, 0.05, 0.9), -0.08, 0.35, None),
    ('untuned', (0.05, 0.1, 0.94, 0.05, 0.9, 0.93, 0.09, 0.96), -0.12, 0.3, UNTUNED_TEXT),
]


def character_error(truth: str, text: str) -> float:
    with tempfile.NamedTemporaryFile('w', suffix='.txt', encoding='utf-8', delete=False) as out:
        out.write(text)
    try:
        fields = subprocess.run(['/usr/bin/python3', os.path.join(SHARED, 'tools', 'cer.py'), 'cjk', truth, out.name],
                                check=True, capture_output=True, text=True).stdout.split()
    finally:
        os.unlink(out.name)
    return float(fields[3])


def read(image: str, camera: bool) -> str:
    run = subprocess.run([PROBE_PAGE, *(['--camera'] if camera else []), image], capture_output=True, text=True,
                         env=ENV, timeout=900)
    if run.returncode != 0:
        raise AssertionError(f'probe_page failed on {image}: {run.stderr}')
    return run.stdout


def true_corners(path: str) -> list:
    with open(path, encoding='utf-8') as rows:
        next(rows)
        return [(float(x), float(y)) for _, x, y in (row.split('\t') for row in rows)]


class CameraPagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='camera_pages_')
        cls.pages = {}
        for name, perspective, barrel, lighting, text in CASES:
            flat = render_page(cls.folder, name + '_flat', page='a5', text=text)
            photo = render_page(cls.folder, name + '_photo', page='a5', text=text, perspective=perspective,
                                barrel=barrel, lighting=lighting)
            cls.pages[name] = (flat, photo)

    def test_corners_are_found_within_a_hundredth_of_the_diagonal(self):
        for name, (_, photo) in self.pages.items():
            with self.subTest(page=name):
                run = subprocess.run([PROBE_CAMERA, photo.png], capture_output=True, text=True, env=ENV, timeout=300)
                self.assertEqual(run.returncode, 0, run.stderr)
                found = [tuple(int(v) for v in line.split()) for line in run.stdout.splitlines()]
                truth = true_corners(os.path.join(self.folder, name + '_photo.corners.tsv'))
                with Image.open(photo.png) as image:
                    diagonal = math.hypot(*image.size)
                for (fx, fy), (tx, ty) in zip(found, truth):
                    self.assertLess(math.hypot(fx - tx, fy - ty), 0.01 * diagonal, (found, truth))

    def test_straightened_page_reads_like_the_flat_page(self):
        for name, (flat, photo) in self.pages.items():
            with self.subTest(page=name):
                flat_error = character_error(flat.text, read(flat.png, camera=False))
                photo_text = read(photo.png, camera=True)
                photo_error = character_error(photo.text, photo_text)
                print(f'{name}: flat {flat_error:.4f}, photographed and straightened {photo_error:.4f}',
                      file=sys.stderr)
                self.assertLessEqual(photo_error, flat_error + 0.02, photo_text)


if __name__ == '__main__':
    PROBE_CAMERA, PROBE_PAGE = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
