#!/usr/bin/python3
"""Real scans through the layout library's exported interface (probe_page):
character error bounds on shared pages, line detection on a book spread with
its page edges and fold, line boxes in the image file's own pixels, and a
clean end without the engine's leak warnings.

    test_real_pages.py PROBE_PAGE   (VARNEL_SHARED_DIR: the shared folder)

The bounds leave a margin over what the pages read today; a page that falls
below one has lost something a user would see.
"""

import itertools
import os
import subprocess
import sys
import tempfile
import unittest

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, '..', 'render_pages'))
from benchmark_real_pages import entry_text, iou, line_scores, text_line_boxes, true_lines  # noqa: E402
from render_pages import magazine_paragraphs, render_page  # noqa: E402

PROBE = None
SHARED = os.environ.get('VARNEL_SHARED_DIR', os.path.join(HERE, '..', '..', '..', 'shared'))
PAGES = os.path.join(SHARED, 'data', 'pages')
ENV = dict(os.environ, OMP_THREAD_LIMIT='1', QT_QPA_PLATFORM='offscreen')


def probe(*arguments) -> subprocess.CompletedProcess:
    return subprocess.run([PROBE, *arguments], capture_output=True, text=True, env=ENV, timeout=600)


def character_error(mode: str, truth: str, text: str) -> float:
    with tempfile.NamedTemporaryFile('w', suffix='.txt', encoding='utf-8', delete=False) as out:
        out.write(text)
    try:
        fields = subprocess.run(['/usr/bin/python3', os.path.join(SHARED, 'tools', 'cer.py'), mode, truth, out.name],
                                check=True, capture_output=True, text=True).stdout.split()
    finally:
        os.unlink(out.name)
    return float(fields[3])


class RealPagesTest(unittest.TestCase):
    def read(self, page: str, language: str) -> str:
        run = probe('--lang', language, os.path.join(PAGES, page))
        self.assertTrue(run.stdout, run.stderr)
        # The engines are closed before the program ends.
        self.assertNotIn('LEAK', run.stderr)
        return run.stdout

    def test_english_scans_read_within_their_bounds(self):
        cases = [
            # (page, truth, bound): the clean page reads without an error;
            # the gray page of about 100 dpi is read from its gray pixels,
            # its white heading on a dark band included (measured 1.7 %,
            # 2.6 % without the heading); the European page keeps its
            # accented letters, guillemets and quotes that Windows-1252 holds
            # (measured 2.2 %, 3.2 % with ASCII forms).
            ('phototest.tif', 'phototest.gold.txt', 0.01),
            ('doclaynet_page_01.jpg', 'doclaynet_page_01.md', 0.023),
            ('eurotext.tif', 'eurotext.txt', 0.029),
        ]
        for page, truth, bound in cases:
            with self.subTest(page=page):
                rate = character_error('latin', os.path.join(PAGES, truth), self.read(page, 'en'))
                self.assertLessEqual(rate, bound)

    def test_the_default_language_reads_english_pages_as_english(self):
        # Japanese with English mixed in, the program's default: the page's
        # Latin areas are found by their script and read as English. The
        # report page's letters, small beside its character size, once gave
        # the script probe no answer and the page was read as Japanese
        # (62.6 %); measured 1.7 % and 0 %.
        for page, truth, bound in (('doclaynet_page_01.jpg', 'doclaynet_page_01.md', 0.023),
                                   ('phototest.tif', 'phototest.gold.txt', 0.01)):
            with self.subTest(page=page):
                rate = character_error('latin', os.path.join(PAGES, truth), self.read(page, 'mixed'))
                self.assertLessEqual(rate, bound)

    def test_asian_mode_reads_chinese_and_korean_pages_and_ends(self):
        # The GBK engine's code-page converters were closed by its finalisers;
        # in the clang build that closing unloaded the engine again from
        # inside glibc's conversion lock and the probe hung at its exit
        # (every page here, no output). The engine was never closed either:
        # its language model was still held when the process ended. Each
        # page reads without an error today.
        pages = [
            # (font, language code, text)
            ('noto-serif-sc', '2001', '文字识别系统可以读取多种语言的印刷文字。\n今天天气很好，我们一起去公园散步吧。\n'),
            ('noto-serif-tc', '2002', '這是一份用來測試繁體中文辨識的文件。\n我們明天早上要去車站買兩張火車票。\n'),
            ('noto-serif-kr', '2003', '한국어 문서를 인식하는 시험입니다.\n오늘은 날씨가 좋아서 공원에 갑니다.\n'),
        ]
        for font, language, text in pages:
            with self.subTest(language=language), tempfile.TemporaryDirectory() as folder:
                page = render_page(folder, 'asian', kind='horizontal', text=text, font=font, page='a5', dpi=300,
                                   size_pt=12)
                run = probe('--lang', language, page.tiff)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertNotIn('LEAK', run.stderr)
                self.assertLessEqual(character_error('cjk', page.text, run.stdout), 0.02)

    def test_spread_lines_leave_out_the_page_edges_and_the_fold(self):
        # Layout steps not built yet are reported on stderr with exit code 1.
        run = probe('--lines', os.path.join(PAGES, '1029114_5.jpg'))
        self.assertNotIn('LEAK', run.stderr)
        found = text_line_boxes(run.stdout)
        # In the file's 1600 x 1200 pixels, not the library's enlarged page.
        self.assertLessEqual(max(box[2] for box in found), 1599)
        precision, recall = line_scores(found, true_lines(os.path.join(PAGES, '1029114_5.xml')))
        self.assertGreaterEqual(precision, 0.8)
        self.assertGreaterEqual(recall, 0.9)
        # Nothing on the dark left page edge (x < 200) or on the fold (x 780..830).
        self.assertFalse([box for box in found if box[2] < 200 or (box[0] > 780 and box[2] < 830)])

    def test_dust_off_the_text_corner_makes_no_line(self):
        # Below and right of the right page's last line lies a blot of dust
        # as large as a character: it was found as a line of its own, and
        # the spread's line F1 stayed under 0.95 (0.948). Page numbers stay.
        run = probe('--lines', os.path.join(PAGES, '1029114_6.jpg'))
        self.assertEqual(run.returncode, 0, run.stderr)
        found = text_line_boxes(run.stdout)
        blot = (1460, 1068, 1495, 1092)
        self.assertFalse([box for box in found if iou(box, blot) > 0])
        self.assertTrue([box for box in found if box[1] < 160 and box[0] > 1400], 'the page number "7" stays')
        precision, recall = line_scores(found, true_lines(os.path.join(PAGES, '1029114_6.xml')))
        self.assertGreaterEqual(2 * precision * recall / (precision + recall), 0.95)

    def test_no_shared_page_reaches_an_unbuilt_step(self):
        # Every layout step a shared page takes is built, with and without
        # the page's ruled lines found first (as the program finds them).
        images = sorted(name for name in os.listdir(PAGES) if name.endswith(('.jpg', '.tif')))
        self.assertGreaterEqual(len(images), 8)
        for image, arguments in itertools.product(images, ((), ('--ruled',))):
            with self.subTest(image=image, arguments=arguments):
                run = probe('--lines', *arguments, os.path.join(PAGES, image))
                self.assertEqual(run.returncode, 0, run.stderr)
                reports = [line for line in (run.stdout + run.stderr).splitlines() if 'not built' in line]
                self.assertEqual(reports, [])
                self.assertTrue(run.stdout.strip(), 'the page has lines')


class VerticalPagesTest(unittest.TestCase):
    def test_vertical_spread_reads_within_its_bound(self):
        # A Meiji-era spread set with ruby, read right page first, column by
        # column: measured 41 % against the text with its ruby lines (once
        # 58 %, where the plain column search read 71 %), tesseract's
        # vertical model 96 %.
        run = probe(os.path.join(PAGES, 'ndl_meiji_vertical_03.jpg'))
        self.assertNotIn('LEAK', run.stderr)
        self.assertLessEqual(character_error('cjk', os.path.join(PAGES, 'ndl_meiji_vertical_03.md'), run.stdout), 0.45)

    def test_framed_spread_reads_its_text_when_its_ruled_lines_are_found_first(self):
        # Both pages of the spread are boxed in a thick double frame; found as
        # ruled lines, the frame once made each page a picture and its text
        # was lost (100 %). The frame is a border: the text reads as without
        # the ruled lines (41 %).
        run = probe('--ruled', os.path.join(PAGES, 'ndl_meiji_vertical_03.jpg'))
        self.assertNotIn('LEAK', run.stderr)
        self.assertLessEqual(character_error('cjk', os.path.join(PAGES, 'ndl_meiji_vertical_03.md'), run.stdout), 0.45)

    def test_framed_page_with_its_running_head_beside_the_frame_reads_both_pages(self):
        # Meiji prose in katakana and kanji, each page in a thin frame, the
        # left page's running head and number just outside its frame. Laid
        # out without the ruled lines, the head once joined the framed text,
        # the block took in the frame's side and the whole page went as a
        # picture (73.5 %); with the ruled lines, or with the rule in the gap
        # keeping the head apart, both pages read (47.6 %, 47.7 % with the
        # ruled lines; tesseract's vertical model 48.9 %).
        truth = os.path.join(PAGES, 'ndl_meiji_vertical_02.md')
        for arguments in ((), ('--ruled',)):
            with self.subTest(arguments=arguments):
                run = probe(*arguments, os.path.join(PAGES, 'ndl_meiji_vertical_02.jpg'))
                self.assertNotIn('LEAK', run.stderr)
                # The last column of the left page is there.
                self.assertIn('主義', run.stdout)
                self.assertLessEqual(character_error('cjk', truth, run.stdout), 0.50)

    def test_text_in_a_frame_reads_with_the_ruled_lines(self):
        cases = [
            # (kind, frame style, rule width)
            ('vertical', 'solid', '3px'),
            ('vertical', 'double', '6px'),
            ('horizontal', 'solid', '3px'),
            ('horizontal', 'double', '6px'),
        ]
        for kind, frame, width in cases:
            with self.subTest(kind=kind, frame=frame), tempfile.TemporaryDirectory() as folder:
                page = render_page(folder, 'framed', kind=kind, page='a5', dpi=300, text_frame=True, frame=frame,
                                   rule_width=width)
                run = probe('--ruled', page.tiff)
                self.assertNotIn('LEAK', run.stderr)
                self.assertLessEqual(character_error('cjk', page.text, run.stdout), 0.05)

    def test_two_tiers_read_top_tier_first_right_to_left(self):
        text = ('　春の朝、窓を開けると、やわらかな風が部屋に入ってきた。庭の桜はもう満開で、花びらが静かに舞っている。\n'
                '　「今日はどこへ行こうか」と妹が言った。私は少し考えてから、川沿いの道を歩こうと答えた。\n'
                '　川の水は澄んでいて、小さな魚が群れになって泳いでいた。橋の上から眺めると、光が水面で細かく揺れている。\n'
                '　昼には町の食堂に入り、焼き魚と味噌汁の定食を頼んだ。店の主人は昔の町の話を聞かせてくれた。\n'
                '　午後は図書館で古い新聞を読んだ。縦書きの記事が何段にも組まれ、見出しが段をまたいで大きく置かれている。\n'
                '　帰り道、夕焼けが西の空を赤く染めた。妹は明日も同じ道を歩きたいと言い、私は笑ってうなずいた。\n')
        with tempfile.TemporaryDirectory() as folder:
            page = render_page(folder, 'tiers', kind='vertical', text=text, tiers=2, page='a5', dpi=300, size_pt=14)
            with open(page.boxes, encoding='utf-8') as boxes:
                tops = [int(row.split('\t')[2]) for row in list(boxes)[1:]]
            self.assertGreater(max(tops), 2480 // 2, 'the text reaches the lower tier')
            run = probe(page.tiff)
            self.assertNotIn('LEAK', run.stderr)
            self.assertLessEqual(character_error('cjk', page.text, run.stdout), 0.01)

    def test_turned_loosely_set_columns_read_whole_and_in_order(self):
        # Turned a degree, a long column drifts sideways by about the blank
        # between two loosely set columns: the columns were read as one line
        # across the page (60 % to 75 % of the characters wrong), and on the
        # scan a comma beside the next column's box went to that column.
        text = ('春の日の東の空を見る人の日記\n'
                '　春の朝、窓を開けると、やわらかな風が部屋に入ってきた。庭の桜はもう満開で、花びらが静かに舞っている。\n'
                '　「今日はどこへ行こうか」と妹が言った。私は少し考えてから、川沿いの道を歩こうと答えた。\n'
                '　遠くで電車の音が聞こえる。ボールを追いかける子どもたちの声も、どこか楽しそうだ。\n')
        # Measured 2.0 %, 2.0 %, 4.8 % and 1.4 %. Set tightly and turned a
        # degree either way, the title and the neighbouring columns were
        # joined where a column's box reaches a pitch sideways, and a comma
        # went to the next column (31.3 % and 22.4 %; now 2.7 % each).
        cases = [('turned', dict(dpi=300, rotate=1, line_spacing=1.3)),
                 ('turned_back', dict(dpi=300, rotate=-1, line_spacing=1.3)),
                 ('turned_scan', dict(dpi=300, rotate=1, blur=0.6, noise=5, jpeg=70, line_spacing=1.3)),
                 ('turned_scan_250', dict(dpi=250, rotate=1, blur=0.9, noise=5, jpeg=70, line_spacing=1.3)),
                 ('turned_tight', dict(dpi=300, rotate=1, line_spacing=1.0)),
                 ('turned_back_tight', dict(dpi=300, rotate=-1, line_spacing=1.0))]
        for name, settings in cases:
            with self.subTest(page=name), tempfile.TemporaryDirectory() as folder:
                page = render_page(folder, name, kind='vertical', text=text, page='a5', **settings)
                run = probe('--lang', 'ja', page.png)
                self.assertNotIn('LEAK', run.stderr)
                self.assertLessEqual(character_error('cjk', page.text, run.stdout), 0.08, run.stdout)


class MagazineRenderTest(unittest.TestCase):
    def photograph(self, page) -> tuple:
        """The box of the ink no character box covers in the right third of
        the page: the photograph (the quote's rules lie in the middle third);
        and the page's width."""
        with Image.open(page.tiff) as image:
            ink = ~np.asarray(image.convert('1'))
        with open(page.boxes, encoding='utf-8') as table:
            for row in list(table)[1:]:
                left, top, right, bottom = (int(v) for v in row.split('\t')[1:5])
                ink[max(top - 2, 0):bottom + 3, max(left - 2, 0):right + 3] = False
        ink[:, :ink.shape[1] * 2 // 3] = False
        ys, xs = np.nonzero(ink)
        return (int(xs.min()), int(ys.min()), int(xs.max()), int(ys.max())), ink.shape[1]

    def test_magazine_reads_column_by_column_and_nothing_from_its_photograph(self):
        # Seeds give other photographs: the English one's has dark parts. The
        # program finds the ruled lines first (--ruled): the pull quote's rules
        # in the middle column once cut the page across and read it band by band.
        for (kind, language, mode, seed), ruled in itertools.product(
                (('magazine', 'en', 'latin', 1), ('magazine-ja', 'ja', 'cjk', 3)), ((), ('--ruled',))):
            with self.subTest(kind=kind, ruled=ruled), tempfile.TemporaryDirectory() as folder:
                page = render_page(folder, kind, kind=kind, page='a4', dpi=300, size_pt=9.5, margin='12mm',
                                   seed=seed)
                photo, width = self.photograph(page)
                # No text line in the photograph (a few pixels of its edge aside).
                listing = probe('--lines', *ruled, '--lang', language, page.png).stdout
                boxes = [tuple(int(v) for v in row.split()[:4]) for row in listing.splitlines()]
                inside = [b for b in boxes if b[0] > photo[0] + 10 and b[2] < photo[2] - 10 and
                          b[1] > photo[1] + 10 and b[3] < photo[3] - 10]
                self.assertEqual(inside, [], f'lines in the photograph {photo}')
                text = probe(*ruled, '--lang', language, page.png).stdout
                self.assertLessEqual(character_error(mode, page.text, text), 0.02)
                # The columns one after the other: the first line of each comes out in order.
                with open(page.boxes, encoding='utf-8') as table:
                    starts = {}
                    for row in list(table)[1:]:
                        fields = row.split('\t')
                        line, column = int(fields[5]), min(2, int(fields[1]) * 3 // width)
                        if line > 0:
                            starts[column] = min(starts.get(column, line), line)
                with open(page.text, encoding='utf-8') as truth:
                    lines = truth.read().splitlines()
                flat = ''.join(text.split())
                places = [flat.find(''.join(lines[starts[c]].split())[:12]) for c in range(3)]
                self.assertTrue(all(p >= 0 for p in places), places)
                self.assertEqual(places, sorted(places))


class SpanningParagraphTest(unittest.TestCase):
    def test_a_paragraph_across_columns_is_read_before_the_columns_under_it(self):
        # The first paragraph is set across the first columns; those columns
        # start under it, the others beside it at the top. Read in the
        # program's order (ruled lines first), it comes before the columns
        # under it and the columns beside it after those: a paragraph read
        # after the column beneath it puts most of the page out of place.
        cases = [
            # (language, cer mode, renderer settings)
            ('en', 'latin', dict(kind='english', columns=3, spanning=2, size_pt=9, margin='15mm',
                                 blur=0.6, noise=6, jpeg=80)),
            ('en', 'latin', dict(kind='english', columns=3, spanning=3, title=True, size_pt=9, margin='15mm')),
            ('ja', 'cjk', dict(kind='horizontal', columns=4, spanning=2, size_pt=8, margin='12mm', dpi=200)),
        ]
        for language, mode, settings in cases:
            with self.subTest(**settings), tempfile.TemporaryDirectory() as folder:
                body = magazine_paragraphs(language == 'ja')[1:]
                page = render_page(folder, 'spanning', text='\n'.join(body) + '\n', **settings)
                text = probe('--ruled', '--lang', language, page.png).stdout
                self.assertLessEqual(character_error(mode, page.text, text), 0.01, text[:400])


class RuledTiersTest(unittest.TestCase):
    def test_tiers_with_a_rule_beside_every_column_read_tier_by_tier(self):
        # Old vertical print in a frame, two tiers parted by a rule and a rule
        # beside every column: the rules make a grid, which was read as a
        # table, each top column beside the one under it (over 60 % wrong).
        # Read in the program's order (ruled lines first), the top tier
        # comes whole before the bottom one.
        cases = [
            # (cer bound, renderer settings); measured 11.6 % and 2.3 %
            (0.2, dict(frame='double', font='noto-serif', size_pt=12, worn=0.6, seed=23, dpi=300, blur=0.9,
                       noise=10, jpeg=65)),
            (0.05, dict(frame='solid', size_pt=11, dpi=200, blur=0.5, noise=5)),
        ]
        body = '\n'.join(magazine_paragraphs(True)[1:]) + '\n'
        for bound, settings in cases:
            with self.subTest(**settings), tempfile.TemporaryDirectory() as folder:
                page = render_page(folder, 'tiers', kind='vertical', text=body, page='a5', text_frame=True, tiers=2,
                                   tier_rule=True, underline=1, **settings)
                text = probe('--ruled', '--lang', 'ja', page.png).stdout
                self.assertLessEqual(character_error('cjk', page.text, text), bound, text[:400])

    def test_framed_tiers_with_side_rules_read_the_top_tier_from_its_right(self):
        # Worn two-tier print in a frame, with ruby and a rule beside every
        # second column, scanned at 200 dpi. With ruled lines found first a
        # side rule parts the top tier into two blocks, and a speck of it
        # glued to the right block made their boxes overlap: the left block
        # was read first (61.5 %, against 31.2 % without ruled lines).
        with tempfile.TemporaryDirectory() as folder:
            page = render_page(folder, 'tiers', kind='vertical', text='\n'.join(magazine_paragraphs(True)[1:]) + '\n',
                               page='a5', size_pt=11, text_frame=True, frame='solid', tiers=2, tier_rule=True,
                               underline=2, ruby=True, worn=0.5, seed=12, dpi=200, blur=0.8, noise=8, jpeg=70)
            text = probe('--ruled', '--lang', 'ja', page.png).stdout
            # Measured 33.2 %.
            self.assertLessEqual(character_error('cjk', page.text, text), 0.4, text[:400])

    def test_short_entries_in_two_tiers_keep_the_bottom_tier(self):
        # Short entries with ruby and side rules in two tiers parted by a rule;
        # one side rule runs across the tier rule. The two rules made one
        # component, a nearly empty box over the bottom tier taken for a
        # picture holding text, and every column of that tier was dropped
        # with it (151 of 308 characters came out).
        with tempfile.TemporaryDirectory() as folder:
            page = render_page(folder, 'entries', kind='vertical', text=entry_text(magazine_paragraphs(True)), page='a5', size_pt=11,
                               text_frame=True, frame='solid', tiers=2, tier_rule=True, underline=1, ruby=True,
                               worn=0.4, seed=22, blur=0.6, noise=6)
            with open(page.text, encoding='utf-8') as source:
                truth = ''.join(source.read().split())
            for ruled in ([], ['--ruled']):
                with self.subTest(ruled=bool(ruled)):
                    text = probe(*ruled, '--lang', 'ja', page.png).stdout
                    self.assertGreaterEqual(len(''.join(text.split())), 0.9 * len(truth), text)
                    # Measured 25.7 % and, with ruled lines first, 38.3 %.
                    self.assertLessEqual(character_error('cjk', page.text, text), 0.45, text)


class DegradedRenderTest(unittest.TestCase):
    def test_low_resolution_noisy_japanese_scan_reads_within_its_bound(self):
        with tempfile.TemporaryDirectory() as folder:
            page = render_page(folder, 'scan', kind='horizontal', dpi=200, page='900x500', margin='8mm',
                               blur=0.7, noise=10, lighting=0.3, jpeg=60, seed=5)
            run = probe(page.png)
            self.assertNotIn('LEAK', run.stderr)
            # Measured 6.9 %: the bound catches a return to the 20 % and more
            # that such pages read before the gray source reached the engines.
            self.assertLessEqual(character_error('cjk', page.text, run.stdout), 0.08)


class RenderedSpreadTest(unittest.TestCase):
    def test_no_lines_on_the_page_edges_or_the_fold(self):
        # Dark stacked page edges, the fold's band and shadow, clips over it:
        # on such spreads lines of edge litter made up a fifth of the lines
        # found. Every line found now lies on a text line, and each text line
        # is found, page numbers included.
        cases = [
            # (kind, probe language, renderer settings)
            ('english', 'en', dict(dpi=150, size_pt=12, margin='15mm', blur=0.7, noise=8, jpeg=70, seed=3,
                                   fold_clips=True)),
            ('vertical', 'ja', dict(dpi=200, size_pt=10, margin='15mm', blur=0.5, noise=5, jpeg=80, lighting=0.2,
                                    seed=24, font='noto-serif', fold_clips=True)),
        ]
        for kind, language, settings in cases:
            with self.subTest(kind=kind), tempfile.TemporaryDirectory() as folder:
                page = render_page(folder, 'spread', kind=kind, spread=True, page='a5', **settings)
                run = probe('--lines', '--lang', language, page.png)
                self.assertNotIn('LEAK', run.stderr)
                found = text_line_boxes(run.stdout)
                truth = true_lines(os.path.join(folder, 'spread.textlines.tsv'))
                self.assertFalse([box for box in found if box[2] < box[0] or box[3] < box[1]], 'inverted boxes')
                self.assertFalse([box for box in found if max(iou(box, line) for line in truth) == 0])
                _, recall = line_scores(found, truth)
                self.assertGreaterEqual(recall, 0.95)


if __name__ == '__main__':
    PROBE = sys.argv.pop(1)
    unittest.main()
