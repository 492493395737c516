#!/usr/bin/python3
"""The degraded render set: its two parts kept apart, and a small fixed page of
the tuning part (old print at 150 dpi, ink spread so that characters touch)
read through probe_page within its bound.

    test_degraded_set.py PROBE_PAGE   (VARNEL_SHARED_DIR: the shared folder)
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', 'render_pages'))
import degraded_set  # noqa: E402
from render_pages import render_page  # noqa: E402

PROBE = None
SHARED = os.environ.get('VARNEL_SHARED_DIR', os.path.join(HERE, '..', '..', '..', 'shared'))


def paragraphs(page: degraded_set.SetPage) -> set:
    return {line for line in page.settings['text'].splitlines() if line}


class PartsTest(unittest.TestCase):
    def test_each_part_covers_every_resolution_font_and_look_with_its_own_text_and_seeds(self):
        parts = {part: degraded_set.pages_of(part) for part in degraded_set.PARTS}
        for part, pages in parts.items():
            with self.subTest(part=part):
                kinds = {(page.dpi, page.settings['font'], page.name.rsplit('_', 1)[1]) for page in pages}
                self.assertEqual(kinds, {(dpi, font, look) for dpi in (150, 200, 300)
                                         for font in ('mincho', 'gothic') for look in ('scan', 'old')})
                # Every page holds the part's whole text, starting elsewhere.
                self.assertEqual(len({page.settings['text'] for page in pages}), len(pages))
                self.assertTrue(all(paragraphs(page) == paragraphs(pages[0]) for page in pages))
        tuning, untuned = parts['tuning'], parts['untuned']
        self.assertFalse(paragraphs(tuning[0]) & paragraphs(untuned[0]))
        self.assertFalse({page.settings['seed'] for page in tuning} & {page.settings['seed'] for page in untuned})
        # Old print: strokes filled in one face, broken and faded in the other.
        strokes = {page.settings['font']: page.settings.get('strokes', 0) for page in tuning if page.dpi == 200
                   and page.name.endswith('old')}
        self.assertEqual(sorted(value > 0 for value in strokes.values()), [False, True])

    def test_the_same_part_renders_the_same_bytes(self):
        page = degraded_set.pages_of('tuning')[0]
        small = dict(page.settings, page='300x200', margin='3mm')
        with tempfile.TemporaryDirectory() as folder:
            first = render_page(folder, 'first', **small)
            second = render_page(folder, 'second', **small)
            for a, b in ((first.png, second.png), (first.text, second.text)):
                with open(a, 'rb') as one, open(b, 'rb') as other:
                    self.assertEqual(one.read(), other.read())


class SmallPageTest(unittest.TestCase):
    def test_touching_characters_of_spread_ink_are_read(self):
        page = next(page for page in degraded_set.pages_of('tuning') if page.name == 'tuning_150_mincho_old')
        with tempfile.TemporaryDirectory() as folder:
            rendered = render_page(folder, 'small', **dict(page.settings, page='1000x520', margin='6mm'))
            run = subprocess.run([PROBE, '--lang', 'ja', rendered.png], capture_output=True, text=True,
                                 env=dict(os.environ, OMP_THREAD_LIMIT='1', QT_QPA_PLATFORM='offscreen'),
                                 timeout=600)
            self.assertNotIn('LEAK', run.stderr)
            hypothesis = os.path.join(folder, 'read.txt')
            with open(hypothesis, 'w', encoding='utf-8') as out:
                out.write(run.stdout)
            fields = subprocess.run(['/usr/bin/python3', os.path.join(SHARED, 'tools', 'cer.py'), 'cjk',
                                     rendered.text, hypothesis], check=True, capture_output=True, text=True).stdout
        # Measured 0.3 % (388 characters); boxes of two or three touching
        # characters that lost one of them read 5 % and more.
        self.assertLessEqual(float(fields.split()[3]), 0.02)


if __name__ == '__main__':
    PROBE = sys.argv.pop(1) if len(sys.argv) > 1 and not sys.argv[1].startswith('-') else None
    if PROBE is None:
        sys.argv.append('PartsTest')
    unittest.main()
