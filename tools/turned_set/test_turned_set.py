#!/usr/bin/python3
"""The turned render set: its two parts kept apart, and every page of the
untuned part measured through the layout library's exports (probe_geometry,
as the program measures a page) within a tolerance of its turn.

    test_turned_set.py PROBE_GEOMETRY
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import turned_set  # noqa: E402

PROBE = None
# Degrees either way: the probe gives tenths, and a page straightened by
# the angle it finds stays within the straightening tolerance (0.4).
ANGLE_TOLERANCE = 0.3


class PartsTest(unittest.TestCase):
    def test_each_part_covers_every_look_and_resolution_with_its_own_seeds_and_turns(self):
        parts = {part: turned_set.pages_of(part) for part in turned_set.PARTS}
        for part, pages in parts.items():
            with self.subTest(part=part):
                self.assertEqual({page.look for page in pages}, set(turned_set.LOOKS))
                self.assertEqual({page.dpi for page in pages}, set(turned_set.RESOLUTIONS))
                self.assertTrue(all(turned_set.SMALLEST_TURN <= abs(page.turn) <= turned_set.LARGEST_TURN
                                    for page in pages))
                self.assertEqual({page.turn > 0 for page in pages}, {False, True})
        seeds = [{page.settings['seed'] for page in pages} for pages in parts.values()]
        self.assertFalse(seeds[0] & seeds[1])


class UntunedPartTest(unittest.TestCase):
    def test_every_page_is_measured_within_the_tolerance(self):
        with tempfile.TemporaryDirectory() as folder:
            rendered = turned_set.render(folder, 'untuned')
            for page, png, _ in rendered:
                with self.subTest(page=page.name, turn=page.turn):
                    run = subprocess.run([PROBE, png], capture_output=True, text=True, timeout=600,
                                         env=dict(os.environ, QT_QPA_PLATFORM='offscreen'))
                    self.assertNotIn('LEAK', run.stderr)
                    fields = run.stdout.split('\t')
                    self.assertGreater(len(fields), 2, run.stdout + run.stderr)
                    # A counter-clockwise turn makes the lines rise to the right: a negative skew.
                    self.assertAlmostEqual(float(fields[2]), -page.turn, delta=ANGLE_TOLERANCE)


if __name__ == '__main__':
    PROBE = sys.argv.pop(1) if len(sys.argv) > 1 and not sys.argv[1].startswith('-') else None
    if PROBE is None:
        sys.argv.append('PartsTest')
    unittest.main()
