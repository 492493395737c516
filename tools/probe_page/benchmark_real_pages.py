#!/usr/bin/python3
"""Reads every shared real page and a set of degraded test renders through the
layout library's exported interface (probe_page), through the running
program (started hidden with -Automation on a private session bus and
driven as a client drives it: the page opened, recognised in the page's
language and its text taken by OcrGetResult) and through the tesseract
command, one thread each, and prints per page the three character error
rates (by the shared cer.py), the three processor times and the ratio of
ours to the engine's, and for the spreads with line boxes the precision,
recall and F1 of the detected lines at IoU 0.5.

--program-default reads the Latin-script pages through the program a second
time in the language a fresh profile has (Japanese with English mixed in),
as a user who chose nothing reads them.

Besides, pages from random layout plans (layout_plans.py): magazine- and
report-like pages, set across or vertically, with scan faults; some seeds
for tuning, the others untuned.

Every page belongs to one of two parts: the tuning part, on which layout
rules were made and adjusted, and the untuned part, which no rule was made
for and which is only measured (--part untuned reads that part alone).

A benchmark, not a test: run it on a Release build, nothing depends on its
timings.

    benchmark_real_pages.py BIN_DIR [--shared DIR] [--runs N] [--only SUBSTRING] [--keep DIR]
                            [--part tuning|untuned] [--ruled] [--instant] [--vertical-block]
                            [--no-program] [--program-default]

With --ruled the page's ruled lines are found before the layout, as the
program finds them. With --instant each page is read by InstantRecognize,
which straightens a turned page before its layout (the line boxes are
those of the layout, which InstantRecognize does not list).

--vertical-block adds, on vertical pages, a second reading that needs no
layout: the whole page read by the engine as one block of vertical lines
(tesseract --psm 5), with its character error and the engine's mean word
confidence beside the confidence of its default reading, to see whether a
page whose layout is unsure would read better that way and whether the
engine's confidence would tell.

--fallback adds, on vertical pages, our reading with the other choice of
ruled lines (without them under --ruled, with them otherwise) and the
reading a fallback would keep: of the two, the one whose text costs less
per character to the Japanese morphological analyser (mecab with its IPA
dictionary, the cost of its best path through the text), to see whether
the language of the readings tells which layout reads better.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from typing import NamedTuple, Optional

HERE = os.path.dirname(os.path.abspath(__file__))
RENDERER = os.path.join(HERE, '..', 'render_pages', 'render_pages.py')
# The automation tests' private bus and client drive the program here too.
AUTOMATION_TESTS = os.path.join(HERE, '..', '..', 'varnel', 'tests')
# The automation "Language" of the program for probe_page's --lang; pages of
# other languages (the European mode's) are not read through the program.
PROGRAM_LANGUAGES = {'ja': 0, 'en': 1}
# The language a fresh profile reads in: Japanese with English mixed in.
PROGRAM_DEFAULT_LANGUAGE = 2

# Line boxes of the spreads' ground truth that are text lines.
LINE_CLASSES = ('8_textline', '6_headline', '7_caption')
# Overlap (intersection over union) at which a detected line matches a true one.
MATCH_IOU = 0.5


class Page(NamedTuple):
    name: str
    image: str
    truth: Optional[str]   # text for cer.py, None when the page has none
    mode: str              # cer.py mode: latin or cjk
    probe_lang: str        # probe_page --lang
    tess_lang: str         # tesseract -l
    lines: Optional[str]   # line boxes: Pascal VOC file or the renderer's .textlines.tsv; or None
    part: str = 'tuning'   # 'tuning' or 'untuned'


def shared_pages(shared: str) -> list:
    pages = os.path.join(shared, 'data', 'pages')
    at = lambda name: os.path.join(pages, name)
    english = [('phototest', 'phototest.tif', 'phototest.gold.txt'),
               ('eurotext', 'eurotext.tif', 'eurotext.txt'),
               ('8071_093.3B', '8071_093.3B.tif', '8071_093.3B.txt'),
               ('doclaynet_page_01', 'doclaynet_page_01.jpg', 'doclaynet_page_01.md')]
    # The UNLV scan was never tuned on (the Meiji spread 02 was, since rules
    # in the gap between framed text and its running head were made on it,
    # and the spread 1029114_6, since the rule on lone marks off the text's
    # corner was made on its blot of dust).
    untuned = ('8071_093.3B',)
    part = lambda name: 'untuned' if name in untuned else 'tuning'
    result = [Page(name, at(image), at(truth), 'latin', 'en', 'eng', None, part(name))
              for name, image, truth in english]
    # The European page once more as the program's European mode reads it:
    # the multilingual server with its European languages (none chosen: English).
    result.append(Page('eurotext_european', at('eurotext.tif'), at('eurotext.txt'), 'latin', '1100', 'eng', None))
    for spread in ('1029114_5', '1029114_6'):
        result.append(Page(spread, at(spread + '.jpg'), None, 'cjk', 'ja', 'jpn', at(spread + '.xml'), part(spread)))
    for meiji in ('ndl_meiji_vertical_03', 'ndl_meiji_vertical_02'):
        result.append(Page(meiji, at(meiji + '.jpg'), at(meiji + '.md'), 'cjk', 'ja', 'jpn_vert', None, part(meiji)))
    return result


# Degraded renders: a scanner's blur, noise, uneven light and JPEG at low resolutions.
SCAN_LOOK = ['--blur', '0.7', '--noise', '10', '--lighting', '0.3', '--jpeg', '60', '--seed', '5']
RENDERS = [
    ('render_ja_200_scan', ['--dpi', '200', '--page', 'a5'] + SCAN_LOOK, 'cjk', 'ja', 'jpn'),
    ('render_ja_150_scan', ['--dpi', '150', '--page', 'a5'] + SCAN_LOOK, 'cjk', 'ja', 'jpn'),
    ('render_ja_200_gothic_scan', ['--dpi', '200', '--page', 'a5', '--font', 'gothic'] + SCAN_LOOK, 'cjk', 'ja', 'jpn'),
    ('render_ja_vertical_a4', ['--kind', 'vertical', '--dpi', '300', '--page', 'a4'], 'cjk', 'ja', 'jpn_vert'),
    ('render_en_300', ['--kind', 'english', '--dpi', '300', '--page', 'a5'], 'latin', 'en', 'eng'),
    ('render_en_200_scan', ['--kind', 'english', '--dpi', '200', '--page', 'a5'] + SCAN_LOOK, 'latin', 'en', 'eng'),
]
# Book spreads (page edges, the fold, clips over it), scored by their text lines too.
SPREAD_LOOK = ['--spread', '--page', 'a5', '--blur', '0.7', '--noise', '8', '--jpeg', '70']
SPREADS = [
    ('render_ja_spread', SPREAD_LOOK + ['--dpi', '125', '--size', '12', '--margin', '14mm', '--seed', '1',
                                        '--fold-clips'], 'cjk', 'ja', 'jpn'),
    ('render_ja_vertical_spread', SPREAD_LOOK + ['--kind', 'vertical', '--dpi', '150', '--size', '11', '--margin',
                                                 '15mm', '--seed', '2'], 'cjk', 'ja', 'jpn_vert'),
    ('render_en_spread', SPREAD_LOOK + ['--kind', 'english', '--dpi', '150', '--size', '12', '--margin', '15mm',
                                        '--seed', '3', '--fold-clips'], 'latin', 'en', 'eng'),
]


# Magazine pages (three columns, a photograph with its caption, a pull quote)
# and old print (tiers, a frame, ruby, worn type): one of each tuned on, the
# others with other seeds, typefaces, photographs and scan looks never tuned on.
# The old print is set from the Japanese magazine text (JA_BODY).
MAGAZINE = ['--page', 'a4', '--size', '9.5', '--margin', '12mm']
# Body texts of distinct sentences (magazine_paragraphs), named in the
# arguments by these placeholders and written to files of those names.
JA_BODY = 'ja_body_text'
EN_BODY = 'en_body_text'
# Short entries (a list of names, one a column) cut from the same sentences.
JA_ENTRIES = 'ja_entry_text'
# Characters of the longest short entry: a list's entries fill a column's top only.
ENTRY_CHARS = 9
OLD_PRINT = ['--kind', 'vertical', '--page', 'a5', '--size', '12', '--tiers', '2', '--tier-rule', '--ruby',
             '--text-frame', '--text', JA_BODY]
# A paragraph set across the first columns over narrower columns: no rule was made on these.
SPANNING = ['--size', '9', '--margin', '15mm', '--blur', '0.6', '--noise', '6', '--jpeg', '80']
LOOKS = [
    ('render_magazine_en', ['--kind', 'magazine', '--seed', '1'] + MAGAZINE, 'latin', 'en', 'eng', 'tuning'),
    ('render_magazine_ja', ['--kind', 'magazine-ja', '--seed', '1'] + MAGAZINE, 'cjk', 'ja', 'jpn', 'tuning'),
    ('render_old_print', OLD_PRINT + ['--worn', '0.4', '--seed', '1', '--blur', '0.6', '--noise', '6'],
     'cjk', 'ja', 'jpn_vert', 'tuning'),
    ('render_magazine_en_gray', ['--kind', 'magazine', '--seed', '9', '--picture', 'gray', '--font', 'noto-sans',
                                 '--blur', '0.6', '--noise', '6', '--jpeg', '70'] + MAGAZINE,
     'latin', 'en', 'eng', 'untuned'),
    ('render_magazine_ja_scan', ['--kind', 'magazine-ja', '--seed', '9', '--font', 'gothic', '--dpi', '200',
                                 '--blur', '0.6', '--noise', '6', '--jpeg', '70'] + MAGAZINE,
     'cjk', 'ja', 'jpn', 'untuned'),
    ('render_old_print_noto', OLD_PRINT + ['--worn', '0.5', '--seed', '9', '--font', 'noto-serif', '--dpi', '400',
                                           '--blur', '0.8', '--noise', '8'], 'cjk', 'ja', 'jpn_vert', 'untuned'),
    # Old vertical print laid out in ways no rule was made on: a ruled list
    # of short entries (a rule beside every column) and a page in a double
    # frame with a rule beside every third column.
    ('render_vertical_ruled_list', ['--kind', 'vertical', '--text', JA_ENTRIES, '--page', 'a5', '--size', '14',
                                    '--underline', '1', '--seed', '4', '--blur', '0.6', '--noise', '6',
                                    '--jpeg', '75'], 'cjk', 'ja', 'jpn_vert', 'untuned'),
    ('render_vertical_framed', ['--kind', 'vertical', '--text', JA_BODY, '--page', 'a5', '--size', '12',
                                '--text-frame', '--frame', 'double', '--underline', '3', '--font', 'noto-serif',
                                '--seed', '6', '--worn', '0.3', '--blur', '0.6', '--noise', '6'],
     'cjk', 'ja', 'jpn_vert', 'untuned'),
    # Framed two-tier print with ruby and side rules, worn and scanned at 200
    # dpi (the rule on overlapping fields side by side in reading order was
    # made on it: tuning), and three more of its kind no rule was made on.
    ('render_vertical_framed_tiers_scan', ['--kind', 'vertical', '--text', JA_BODY, '--page', 'a5', '--size', '11',
                                           '--text-frame', '--frame', 'solid', '--tiers', '2', '--tier-rule',
                                           '--underline', '2', '--ruby', '--worn', '0.5', '--seed', '12', '--dpi',
                                           '200', '--blur', '0.8', '--noise', '8', '--jpeg', '70'],
     'cjk', 'ja', 'jpn_vert', 'tuning'),
    ('render_vertical_tiers_double_frame', ['--kind', 'vertical', '--text', JA_BODY, '--page', 'a5', '--size', '12',
                                            '--text-frame', '--frame', 'double', '--tiers', '2', '--tier-rule',
                                            '--underline', '2', '--font', 'noto-serif', '--worn', '0.4', '--seed',
                                            '31', '--dpi', '300', '--blur', '0.7', '--noise', '8', '--jpeg', '70'],
     'cjk', 'ja', 'jpn_vert', 'untuned'),
    ('render_vertical_tiers_small_scan', ['--kind', 'vertical', '--text', JA_BODY, '--page', 'a5', '--size', '10',
                                          '--text-frame', '--frame', 'solid', '--tiers', '2', '--tier-rule',
                                          '--underline', '3', '--ruby', '--worn', '0.5', '--seed', '32', '--dpi',
                                          '200', '--blur', '0.8', '--noise', '8', '--jpeg', '70'],
     'cjk', 'ja', 'jpn_vert', 'untuned'),
    ('render_vertical_tiers_ruby', ['--kind', 'vertical', '--text', JA_BODY, '--page', 'a5', '--size', '11',
                                    '--text-frame', '--frame', 'solid', '--tiers', '2', '--tier-rule', '--underline',
                                    '2', '--ruby', '--worn', '0.3', '--seed', '33', '--dpi', '300', '--blur', '0.6',
                                    '--noise', '6', '--jpeg', '80'], 'cjk', 'ja', 'jpn_vert', 'untuned'),
    # Short entries in a double frame, worn and scanned at 200 dpi; short
    # entries in two ruled tiers with ruby; and body text in two tiers with a
    # rule beside every column (the rules and the tier rule make a grid; the
    # rule on ruled text columns was made on this page: tuning).
    ('render_vertical_entries_framed_scan', ['--kind', 'vertical', '--text', JA_ENTRIES, '--page', 'a5', '--size',
                                             '12', '--text-frame', '--frame', 'double', '--underline', '1', '--worn',
                                             '0.5', '--seed', '21', '--dpi', '200', '--blur', '0.8', '--noise', '8',
                                             '--jpeg', '70'], 'cjk', 'ja', 'jpn_vert', 'untuned'),
    ('render_vertical_entries_tiers', ['--kind', 'vertical', '--text', JA_ENTRIES, '--page', 'a5', '--size', '11',
                                       '--text-frame', '--frame', 'solid', '--tiers', '2', '--tier-rule',
                                       '--underline', '1', '--ruby', '--worn', '0.4', '--seed', '22', '--blur', '0.6',
                                       '--noise', '6'], 'cjk', 'ja', 'jpn_vert', 'untuned'),
    ('render_vertical_tiers_ruled_scan', ['--kind', 'vertical', '--text', JA_BODY, '--page', 'a5', '--size', '12',
                                          '--text-frame', '--frame', 'double', '--tiers', '2', '--tier-rule',
                                          '--underline', '1', '--font', 'noto-serif', '--worn', '0.6', '--seed', '23',
                                          '--dpi', '300', '--blur', '0.9', '--noise', '10', '--jpeg', '65'],
     'cjk', 'ja', 'jpn_vert', 'tuning'),
    ('render_spanning_en_3x2', ['--kind', 'english', '--text', EN_BODY, '--columns', '3', '--spanning', '2']
     + SPANNING, 'latin', 'en', 'eng', 'untuned'),
    ('render_spanning_en_2x2_title', ['--kind', 'english', '--text', EN_BODY, '--columns', '2', '--spanning', '2',
                                      '--title', '--font', 'noto-sans'] + SPANNING, 'latin', 'en', 'eng', 'untuned'),
    ('render_spanning_ja_4x3', ['--kind', 'horizontal', '--text', JA_BODY, '--columns', '4', '--spanning', '3',
                                '--dpi', '200'] + SPANNING, 'cjk', 'ja', 'jpn', 'untuned'),
]


# Pages from random layout plans (tools/render_pages/layout_plans.py): the
# tuning seeds may be looked at while rules are made; the untuned seeds never.
PLAN_TUNING_SEEDS = range(1, 19)
PLAN_UNTUNED_SEEDS = range(101, 113)


def entry_text(paragraphs: list) -> str:
    """Short list entries: each sentence's clauses (after the heading), cut to
    a list entry's length, one a line."""
    clauses = [clause for sentence in paragraphs[1:] for clause in sentence.strip('　。').split('、')]
    return '\n'.join(clause[:ENTRY_CHARS] for clause in clauses if clause) + '\n'


def rendered_pages(folder: str) -> list:
    sys.path.insert(0, os.path.dirname(RENDERER))
    from render_pages import magazine_paragraphs  # noqa: E402
    from layout_plans import render_plan  # noqa: E402
    texts = {}
    for placeholder, japanese in ((JA_BODY, True), (EN_BODY, False)):
        texts[placeholder] = os.path.join(folder, placeholder + '.txt')
        with open(texts[placeholder], 'w', encoding='utf-8') as out:
            out.write('\n'.join(magazine_paragraphs(japanese)[1:]) + '\n')
    texts[JA_ENTRIES] = os.path.join(folder, JA_ENTRIES + '.txt')
    with open(texts[JA_ENTRIES], 'w', encoding='utf-8') as out:
        out.write(entry_text(magazine_paragraphs(True)))
    pages = []
    for name, arguments, mode, probe_lang, tess_lang, part in LOOKS:
        arguments = [texts.get(argument, argument) for argument in arguments]
        subprocess.run(['/usr/bin/python3', RENDERER, '--out', folder, '--name', name] + arguments,
                       check=True, stdout=subprocess.DEVNULL)
        pages.append(Page(name, os.path.join(folder, name + '.png'), os.path.join(folder, name + '.txt'), mode,
                          probe_lang, tess_lang, None, part))
    for name, arguments, mode, probe_lang, tess_lang in RENDERS:
        subprocess.run(['/usr/bin/python3', RENDERER, '--out', folder, '--name', name] + arguments,
                       check=True, stdout=subprocess.DEVNULL)
        degraded = '--blur' in arguments
        image = os.path.join(folder, name + ('.png' if degraded else '.tif'))
        pages.append(Page(name, image, os.path.join(folder, name + '.txt'), mode, probe_lang, tess_lang, None))
    for seeds, part in ((PLAN_TUNING_SEEDS, 'tuning'), (PLAN_UNTUNED_SEEDS, 'untuned')):
        for seed in seeds:
            name = f'plan_{seed}'
            plan = render_plan(folder, name, seed)
            pages.append(Page(name, plan.png, plan.text, plan.mode, plan.probe_lang, plan.tess_lang, None, part))
    for name, arguments, mode, probe_lang, tess_lang in SPREADS:
        subprocess.run(['/usr/bin/python3', RENDERER, '--out', folder, '--name', name] + arguments,
                       check=True, stdout=subprocess.DEVNULL)
        at = lambda suffix: os.path.join(folder, name + suffix)
        pages.append(Page(name, at('.png'), at('.txt'), mode, probe_lang, tess_lang, at('.textlines.tsv')))
    return pages


def timed(command: list, output: str, runs: int, env: dict) -> float:
    """Best processor time (user and system, all threads) of the runs; the
    last run's standard output goes to output. Processor time, unlike wall
    time, does not grow when other work shares the machine."""
    best = float('inf')
    for _ in range(runs):
        with open(output, 'wb') as out:
            process = subprocess.Popen(command, stdout=out, stderr=subprocess.DEVNULL, env=env)
            _, status, usage = os.wait4(process.pid, 0)
            process.returncode = os.waitstatus_to_exitcode(status)
            best = min(best, usage.ru_utime + usage.ru_stime)
    return best


class ProgramReader:
    """The program built in the bin folder, started hidden as an automation
    server on a private bus with a fresh profile, reading pages one by one."""

    def __init__(self, bin_dir: str, work: str):
        os.environ['VARNEL_BIN_DIR'] = os.path.abspath(bin_dir)
        sys.path.insert(0, AUTOMATION_TESTS)
        import automation_test  # noqa: E402 (reads VARNEL_BIN_DIR when imported)
        self.bus = automation_test.PrivateBus(os.path.join(work, 'program_bus'))
        self.bus.env['OMP_THREAD_LIMIT'] = '1'
        self.program, connection = self.bus.start_program()
        self.client = automation_test.Client(connection)
        if self.client.init_result != 0:
            raise RuntimeError('OcrInit answered %d' % self.client.init_result)

    def processor_time(self) -> float:
        with open('/proc/%d/stat' % self.program.pid) as stat:
            fields = stat.read().rsplit(')', 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')

    def read(self, image: str, language: int, output: str) -> float:
        """The page's text in output; the program's processor time for it."""
        self.client.set('Language', language)
        before = self.processor_time()
        text = ''
        if self.client.OcrFileReadEx(os.path.abspath(image), 0, 0, 0) == 0 and self.client.OcrRecognize() == 0:
            text = self.client.OcrGetResult()
        spent = self.processor_time() - before
        self.client.DeleteAllImage()
        with open(output, 'w', encoding='utf-8') as out:
            out.write(text)
        return spent

    def close(self):
        self.client.OcrExitApp()
        self.program.wait()
        self.bus.close()


def cer(shared: str, mode: str, truth: str, hypothesis: str) -> Optional[float]:
    tool = os.path.join(shared, 'tools', 'cer.py')
    fields = subprocess.run(['/usr/bin/python3', tool, mode, truth, hypothesis], check=True,
                            capture_output=True, text=True).stdout.split()
    return float(fields[3])


def true_lines(path: str) -> list:
    if path.endswith('.tsv'):
        with open(path, encoding='utf-8') as source:
            rows = [row.rstrip('\n').split('\t') for row in source][1:]
        return [tuple(int(v) for v in row[1:5]) for row in rows if row and row[0]]
    boxes = []
    for item in ElementTree.parse(path).getroot().iter('object'):
        if item.findtext('name') in LINE_CLASSES:
            box = item.find('bndbox')
            boxes.append(tuple(int(box.findtext(edge)) for edge in ('xmin', 'ymin', 'xmax', 'ymax')))
    return boxes


def text_line_boxes(listing: str) -> list:
    """The boxes of probe_page --lines output; ruby (a fifth word) is no text line."""
    rows = [row.split() for row in listing.splitlines()]
    return [tuple(int(v) for v in row[:4]) for row in rows if len(row) == 4]


def iou(a: tuple, b: tuple) -> float:
    width = min(a[2], b[2]) - max(a[0], b[0]) + 1
    height = min(a[3], b[3]) - max(a[1], b[1]) + 1
    if width <= 0 or height <= 0:
        return 0.0
    area = lambda r: (r[2] - r[0] + 1) * (r[3] - r[1] + 1)
    common = width * height
    return common / (area(a) + area(b) - common)


def line_scores(found: list, truth: list) -> tuple:
    """Precision and recall of a one-to-one matching, best overlaps first."""
    pairs = sorted(((iou(f, t), i, j) for i, f in enumerate(found) for j, t in enumerate(truth)), reverse=True)
    used_found, used_truth = set(), set()
    for overlap, i, j in pairs:
        if overlap < MATCH_IOU:
            break
        if i not in used_found and j not in used_truth:
            used_found.add(i)
            used_truth.add(j)
    matched = len(used_found)
    return matched / max(len(found), 1), matched / max(len(truth), 1)


def engine_reading(page: Page, psm: str, out_base: str, env: dict) -> tuple:
    """The engine's reading of the page in the page segmentation mode psm:
    its text file and its mean word confidence (None without words)."""
    subprocess.run(['tesseract', page.image, out_base, '-l', page.tess_lang, '--psm', psm, 'txt', 'tsv'],
                   env=env, capture_output=True)
    confidences = []
    with open(out_base + '.tsv', encoding='utf-8') as rows:
        for row in list(rows)[1:]:
            fields = row.rstrip('\n').split('\t')
            if len(fields) == 12 and fields[11].strip() and float(fields[10]) >= 0:
                confidences.append(float(fields[10]))
    return out_base + '.txt', (sum(confidences) / len(confidences) if confidences else None)


def language_cost(path: str) -> Optional[float]:
    """The mecab cost of the best path through the text of the file, per
    character (white space left out); None for an empty text."""
    with open(path, encoding='utf-8') as source:
        text = ''.join(source.read().split())
    if not text:
        return None
    nodes = subprocess.run(['mecab', '-F', '%pc\\n', '-U', '%pc\\n', '-E', ''], input=text, capture_output=True,
                           text=True, check=True).stdout.split()
    return int(nodes[-1]) / len(text)


def main(argv: list) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('bin', help='folder of probe_page and the libraries (a Release build)')
    parser.add_argument('--shared', default=os.path.join(HERE, '..', '..', '..', 'shared'))
    parser.add_argument('--runs', type=int, default=1, help='runs per page and program; the best time counts')
    parser.add_argument('--only', default='', help='only pages whose name contains this')
    parser.add_argument('--keep', help='keep the renders and outputs in this folder')
    parser.add_argument('--part', choices=('tuning', 'untuned'), help='only the pages of this part')
    parser.add_argument('--ruled', action='store_true', help='find the ruled lines before the layout')
    parser.add_argument('--instant', action='store_true', help='read by InstantRecognize, which straightens')
    parser.add_argument('--vertical-block', action='store_true',
                        help='on vertical pages, also the engine reading the page as one vertical block')
    parser.add_argument('--fallback', action='store_true',
                        help='on vertical pages, also our other layout and the reading mecab finds cheaper')
    parser.add_argument('--no-program', action='store_true', help='no reading through the running program')
    parser.add_argument('--program-default', action='store_true',
                        help='Latin-script pages read through the program in its default language too')
    args = parser.parse_args(argv)

    env = dict(os.environ, OMP_THREAD_LIMIT='1', QT_QPA_PLATFORM='offscreen')
    probe = os.path.join(args.bin, 'probe_page')
    ruled = ['--ruled'] if args.ruled else []
    reading = ruled + (['--instant'] if args.instant else [])
    work = args.keep or tempfile.mkdtemp(prefix='benchmark_real_pages.')
    os.makedirs(work, exist_ok=True)
    pages = [p for p in shared_pages(args.shared) + rendered_pages(work)
             if args.only in p.name and args.part in (None, p.part)]

    program = None if args.no_program else ProgramReader(args.bin, work)
    header = (f'{"page":34} {"part":8} {"ours CER":>9} {"prog CER":>9} {"tess CER":>9} {"ours s":>7} {"prog s":>7}'
              f' {"tess s":>7} {"ratio":>6}  lines P / R / F1')
    print(header)
    print('-' * len(header))
    for page in pages:
        ours_out = os.path.join(work, page.name + '.ours.txt')
        tess_out = os.path.join(work, page.name + '.tess.txt')
        ours = timed([probe, *reading, '--lang', page.probe_lang, page.image], ours_out, args.runs, env)
        theirs = timed(['tesseract', page.image, 'stdout', '-l', page.tess_lang], tess_out, args.runs, env)
        prog_out = os.path.join(work, page.name + '.program.txt')
        prog_time = None
        language = PROGRAM_LANGUAGES.get(page.probe_lang)
        if program is not None and language is not None:
            prog_time = program.read(page.image, language, prog_out)
        rate = lambda out: f'{100 * cer(args.shared, page.mode, page.truth, out):8.1f}%'
        rates = ['-', '-', '-']
        if page.truth:
            rates = [rate(ours_out), rate(prog_out) if prog_time is not None else '-', rate(tess_out)]
        default = ''
        if args.program_default and program is not None and page.mode == 'latin' and page.truth:
            default_out = os.path.join(work, page.name + '.program_default.txt')
            default_time = program.read(page.image, PROGRAM_DEFAULT_LANGUAGE, default_out)
            default = f'  program, default language {rate(default_out).strip()} in {default_time:.2f} s'
        lines = ''
        if page.lines:
            listing = subprocess.run([probe, '--lines', *ruled, '--lang', page.probe_lang, page.image], env=env,
                                     capture_output=True, text=True).stdout
            found = text_line_boxes(listing)
            precision, recall = line_scores(found, true_lines(page.lines))
            f1 = 2 * precision * recall / max(precision + recall, 1e-9)
            lines = f'{precision:.2f} / {recall:.2f} / {f1:.2f} ({len(found)} found)'
        block = ''
        if args.vertical_block and page.tess_lang.endswith('_vert') and page.truth:
            confidence = lambda value: '-' if value is None else f'{value:.1f}'
            _, default_conf = engine_reading(page, '3', os.path.join(work, page.name + '.psm3'), env)
            block_out, block_conf = engine_reading(page, '5', os.path.join(work, page.name + '.psm5'), env)
            block = (f'  one vertical block {100 * cer(args.shared, page.mode, page.truth, block_out):.1f}%,'
                     f' confidence {confidence(block_conf)} (default reading {confidence(default_conf)})')
        fallback = ''
        if args.fallback and page.tess_lang.endswith('_vert') and page.truth:
            other_out = os.path.join(work, page.name + '.other.txt')
            other = [] if args.ruled else ['--ruled']
            with open(other_out, 'wb') as out:
                subprocess.run([probe, *other, '--lang', page.probe_lang, page.image], stdout=out,
                               stderr=subprocess.DEVNULL, env=env)
            costs = [language_cost(out) for out in (ours_out, other_out)]
            kept = other_out if costs[1] is not None and (costs[0] is None or costs[1] < costs[0]) else ours_out
            cost = lambda value: '-' if value is None else f'{value:.0f}'
            fallback = (f'  other layout {100 * cer(args.shared, page.mode, page.truth, other_out):.1f}%,'
                        f' cost {cost(costs[0])} / {cost(costs[1])},'
                        f' kept {100 * cer(args.shared, page.mode, page.truth, kept):.1f}%')
        prog_seconds = '-' if prog_time is None else f'{prog_time:.2f}'
        print(f'{page.name:34} {page.part:8} {rates[0]:>9} {rates[1]:>9} {rates[2]:>9} {ours:7.2f}'
              f' {prog_seconds:>7} {theirs:7.2f} {ours / theirs:6.2f}  {lines}{block}{fallback}{default}',
              flush=True)
    if program is not None:
        program.close()
    if not args.keep:
        subprocess.run(['rm', '-rf', work])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
