#!/usr/bin/python3
"""Magazine- and report-like test pages from random layout plans.

A seed decides everything: the language, horizontal or vertical setting,
the page's sections and what stands in them, the typefaces, and the scan
faults laid over the print. Horizontal pages stack sections top to bottom
under an optional title: a paragraph across all columns, or two to four
columns holding body text, pictures with captions under them, pull quotes
between rules, framed side bars and ruled tables, a heading across the first
columns of a section at its top; a footer closes the page. Vertical pages
set columns right to left in one to three tiers split by a rule or by blank
space, a heading column across the tiers at the right, and framed boxes of
smaller text inserted among a tier's columns.

The text reads the way such pages are read: the title, then section by
section; in a section the heading across its first columns, then the columns
left to right, each top to bottom (a caption where it stands, a table a row
a line, cells split by tabs); the footer last. Vertical pages: the heading
column, then tier by tier, columns right to left. Every paragraph is made of
distinct sentences, so that text read out of order cannot pass for text
read in order.

    layout_plans.py --out DIR --seed N [--name NAME]

writes NAME.png (the scan), NAME.tif (the clean print, turned as the scan),
NAME.txt (the text in reading order) and NAME.boxes.tsv, as render_pages.py
does, and prints the plan's language: `cjk ja jpn`, `cjk ja jpn_vert` or
`latin en eng` (cer.py mode, probe_page language, tesseract language).
"""

import argparse
import itertools
import os
import sys
from typing import NamedTuple

import numpy as np

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import render_pages as rp  # noqa: E402

# Scan faults: resolutions, blur (sigma, px), sensor noise (gray levels),
# JPEG quality (0: none) and the turn of the sheet on the glass (degrees).
DPI_CHOICES = (150, 200, 200, 300)
BLUR_RANGE = (0.3, 1.0)
NOISE_RANGE = (3.0, 10.0)
JPEG_CHOICES = (0, 60, 75, 90)
TURN_RANGE = (0.5, 3.0)
# Shares of the pages that are Japanese and that are set vertically (of the Japanese ones).
JAPANESE_SHARE = 0.5
VERTICAL_SHARE = 0.4
# Body sizes in points; headings, titles, captions and side bars relative to it.
BODY_SIZES = (8.5, 9.0, 9.5, 10.5)
TITLE_SCALE = 1.8
HEADING_SCALE = 1.3
CAPTION_SCALE = 0.85
QUOTE_SCALE = 1.3
SMALL_SCALE = 0.85
LINE_PITCH_EM = 1.45
MARGIN_MM = (12, 20)
COLUMN_GAP_EM = 1.8
# White between stacked items of a column and between sections, in em.
ITEM_GAP_EM = 0.9
SECTION_GAP_EM = 1.6
# Padding inside a side bar's frame, in em.
SIDE_BAR_PADDING_EM = 0.6
# Pictures: height as a share of the column width.
PICTURE_HEIGHT = (0.5, 0.9)
# Sections of a horizontal page: the smallest share of the page's text height a section takes.
MIN_SECTION_SHARE = 0.22
# Vertical pages: white between tiers in em, a box's columns in small type.
TIER_GAP_EM = 2.0
BOX_COLUMNS = (2, 4)
BOX_PADDING_EM = 0.6
ENGLISH_FONTS = ('noto-serif', 'noto-sans')
JAPANESE_FONTS = ('mincho', 'gothic', 'noto-serif', 'noto-sans')
TABLE_WORDS_EN = ('Harbour', 'Library', 'Mill', 'School', 'Market', 'Museum', 'Farm', 'Station')
TABLE_WORDS_JA = ('港', '図書館', '工場', '学校', '市場', '博物館', '畑', '駅')


class PlannedPage(NamedTuple):
    png: str
    tiff: str
    text: str
    mode: str        # cer.py mode
    probe_lang: str  # probe_page --lang
    tess_lang: str   # tesseract -l


class Sentences:
    """An endless supply of distinct paragraphs of the page's language."""

    def __init__(self, japanese: bool, seed: int):
        self.japanese = japanese
        self.source = itertools.chain.from_iterable(
            rp.magazine_paragraphs(japanese, seed * 100 + batch)[1:] for batch in itertools.count())

    def paragraph(self) -> str:
        return next(self.source)

    def phrase(self, words: int) -> str:
        """The start of a fresh paragraph, about `words` words (characters in Japanese: twice as many)."""
        text = self.paragraph().strip('　')
        if self.japanese:
            return text[:2 * words].rstrip('、。')
        return ' '.join(text.split()[:words]).rstrip(',.')


class Setter:
    """Sets text on one page: faces by role, wrapping, and the layout being filled."""

    def __init__(self, layout: rp.Layout, japanese: bool, font: str, body_em: float, rule: float):
        self.layout = layout
        self.japanese = japanese
        self.font = font
        self.body = rp.Face(font, body_em)
        self.rule = rule
        self.sans = 'noto-sans' if not japanese or font != 'gothic' else 'gothic'

    def face(self, scale: float, sans: bool = False) -> rp.Face:
        return rp.Face(self.sans if sans else self.font, self.body.em * scale)

    def wrap(self, text: str, face: rp.Face, width: float) -> list:
        return (rp.wrap_cjk if self.japanese else rp.wrap_words)(text, face, width)

    def lines(self, lines: list, face: rp.Face, left: float, top: float) -> float:
        """Sets the lines one under the other; returns the bottom of the last one."""
        pitch = face.em * LINE_PITCH_EM
        for line in lines:
            self.layout.add_line(line, rp.line_glyphs(line, face, left, top + rp.EM_BOX_ASCENT * face.em,
                                                      len(self.layout.lines)))
            top += pitch
        return top - pitch + face.em if lines else top

    def fitting(self, text: str, face: rp.Face, width: float, height: float) -> list:
        """The lines of the wrapped text that fit in the height."""
        room = int((height - face.em) // (face.em * LINE_PITCH_EM)) + 1 if height >= face.em else 0
        return self.wrap(text, face, width)[:max(room, 0)]

    def body_text(self, words: Sentences, left: float, top: float, width: float, bottom: float) -> float:
        """Fills the box with whole paragraphs (the last one cut where the box ends); returns its bottom."""
        while top + self.body.em <= bottom:
            lines = self.fitting(words.paragraph(), self.body, width, bottom - top)
            if not lines:
                break
            top = self.lines(lines, self.body, left, top) + self.body.em * (LINE_PITCH_EM - 1 + 0.5)
        return top


# ---------------------------------------------------------------- horizontal plans

def column_items(rng: np.random.RandomState, count: int) -> list:
    """What stands in each column of a section besides body text: per column a
    list of (item, where) with where 'top', 'middle' or 'bottom'."""
    items = [[] for _ in range(count)]
    kinds = ('picture', 'quote', 'table', 'side bar')
    for column in range(count):
        for kind, chance in zip(kinds, (0.3, 0.2, 0.2, 0.15)):
            if rng.uniform() < chance:
                items[column].append((kind, ('top', 'middle', 'bottom')[rng.randint(3)]))
    # One item at each place of a column at most.
    return [list({where: (kind, where) for kind, where in column}.values()) for column in items]


def item_height(setter: Setter, kind: str, width: float, words: Sentences, rng) -> tuple:
    """Sets nothing; returns (height, draw) where draw(left, top) sets the item there."""
    if kind == 'picture':
        caption_face = setter.face(CAPTION_SCALE, sans=True)
        caption = setter.wrap(words.phrase(10 + rng.randint(8)), caption_face, width)
        picture = width * rng.uniform(*PICTURE_HEIGHT)
        gap = ITEM_GAP_EM * setter.body.em / 2

        def draw(left: float, top: float) -> None:
            setter.layout.pictures.append(rp.Rect(left, top, left + width, top + picture))
            setter.lines(caption, caption_face, left, top + picture + gap)
        return picture + gap + len(caption) * caption_face.em * LINE_PITCH_EM, draw
    if kind == 'quote':
        face = setter.face(QUOTE_SCALE)
        quote = setter.wrap(words.phrase(8 + rng.randint(6)), face, width)
        space = ITEM_GAP_EM * setter.body.em / 2

        def draw(left: float, top: float) -> None:
            bottom = setter.lines(quote, face, left, top + space)
            for y in (top, bottom + space):
                setter.layout.rules.append(rp.Rect(left, y, left + width, y + setter.rule))
        return 2 * space + len(quote) * face.em * LINE_PITCH_EM + setter.rule, draw
    if kind == 'side bar':
        face = setter.face(SMALL_SCALE, sans=True)
        pad = SIDE_BAR_PADDING_EM * setter.body.em
        inner = width - 2 * pad
        lines = setter.wrap(words.phrase(6), setter.face(1.0, sans=True), inner)[:1]
        text = setter.wrap(words.paragraph(), face, inner)[:4 + rng.randint(5)]
        heading_face = setter.face(1.0, sans=True)

        def draw(left: float, top: float) -> None:
            below = setter.lines(lines, heading_face, left + pad, top + pad) + face.em * 0.5
            bottom = setter.lines(text, face, left + pad, below) + pad
            for rect in (rp.Rect(left, top, left + width, top + setter.rule),
                         rp.Rect(left, bottom, left + width, bottom + setter.rule),
                         rp.Rect(left, top, left + setter.rule, bottom + setter.rule),
                         rp.Rect(left + width - setter.rule, top, left + width, bottom + setter.rule)):
                setter.layout.rules.append(rect)
        height = 2 * pad + heading_face.em * LINE_PITCH_EM + face.em * 0.5 + len(text) * face.em * LINE_PITCH_EM
        return height, draw
    # A ruled table of short words and figures, its rows a line each.
    face = setter.face(SMALL_SCALE)
    words_of = TABLE_WORDS_JA if setter.japanese else TABLE_WORDS_EN
    columns = 2 + rng.randint(2)
    rows = [[words_of[rng.randint(len(words_of))]] + [str(rng.randint(10, 999)) for _ in range(columns - 1)]
            for _ in range(2 + rng.randint(4))]
    request = rp.PageRequest(rule_width=f'{setter.rule}px')
    trial = rp.layout_ruled_table(request, rows, face, rp.Rect(0, 0, width, 1e9))
    if not trial.rules or max(r.right for r in trial.rules) > width:
        return 0.0, None
    height = max(r.bottom for r in trial.rules)

    def draw(left: float, top: float) -> None:
        table = rp.layout_ruled_table(request, rows, face, rp.Rect(left, top, left + width, top + height + 1))
        for glyph in table.glyphs:
            glyph.line += len(setter.layout.lines)
        setter.layout.lines += table.lines
        setter.layout.glyphs += table.glyphs
        setter.layout.rules += table.rules
    return height, draw


def fill_column(setter: Setter, words: Sentences, items: list, frame: rp.Rect, rng) -> None:
    """Body text down the column with its items at the top, in the middle and at the bottom."""
    gap = ITEM_GAP_EM * setter.body.em
    width = frame.right - frame.left
    placed = {}
    for kind, where in items:
        height, draw = item_height(setter, kind, width, words, rng)
        if draw is not None and height + gap < (frame.bottom - frame.top) / 2:
            placed[where] = (height, draw)
    top, bottom = frame.top, frame.bottom
    if 'top' in placed:
        height, draw = placed['top']
        draw(frame.left, top)
        top += height + gap
    lower_end = bottom - (placed['bottom'][0] + gap if 'bottom' in placed else 0)
    if 'middle' in placed:
        height, draw = placed['middle']
        middle = top + (lower_end - top - height) / 2
        setter.body_text(words, frame.left, top, width, middle - gap)
        draw(frame.left, middle)
        top = middle + height + gap
    setter.body_text(words, frame.left, top, width, lower_end)
    if 'bottom' in placed:
        height, draw = placed['bottom']
        draw(frame.left, bottom - height)


def horizontal_page(setter: Setter, words: Sentences, area: rp.Rect, rng) -> None:
    em = setter.body.em
    top = area.top
    width = area.right - area.left
    footer_face = setter.face(SMALL_SCALE, sans=True)
    footer = rng.uniform() < 0.6
    bottom = area.bottom - (footer_face.em * 2.5 if footer else 0)
    if rng.uniform() < 0.75:
        face = setter.face(TITLE_SCALE, sans=rng.uniform() < 0.5)
        top = setter.lines(setter.wrap(words.phrase(6), face, width)[:2], face, area.left, top) + SECTION_GAP_EM * em
    while bottom - top > MIN_SECTION_SHARE * (area.bottom - area.top):
        if rng.uniform() < 0.25:
            # A paragraph across all columns.
            lines = setter.fitting(words.paragraph(), setter.body, width, bottom - top)[:6]
            top = setter.lines(lines, setter.body, area.left, top) + SECTION_GAP_EM * em
            continue
        count = 2 + rng.randint(3)
        remaining = bottom - top
        height = remaining if rng.uniform() < 0.5 else remaining * rng.uniform(0.45, 0.7)
        section_bottom = top + height
        frames = rp.column_frames(rp.Rect(area.left, top, area.right, section_bottom), count, COLUMN_GAP_EM * em)
        if rng.uniform() < 0.4:
            # A heading across the first columns; those columns start under it.
            spanned = 1 + rng.randint(count) if count > 2 else count
            face = setter.face(HEADING_SCALE, sans=True)
            span_width = frames[spanned - 1].right - frames[0].left
            under = setter.lines(setter.wrap(words.phrase(7), face, span_width)[:2], face, area.left, top)
            frames = [f._replace(top=under + ITEM_GAP_EM * em) for f in frames[:spanned]] + frames[spanned:]
        for frame, items in zip(frames, column_items(rng, count)):
            fill_column(setter, words, items, frame, rng)
        top = section_bottom + SECTION_GAP_EM * em
    if footer:
        line = words.phrase(8) + ('　' if setter.japanese else '   ') + str(1 + rng.randint(300))
        setter.lines([line], footer_face, area.left, area.bottom - footer_face.em)


# ---------------------------------------------------------------- vertical plans

def vertical_page(setter: Setter, words: Sentences, area: rp.Rect, rng) -> None:
    """Columns right to left in tiers; a heading column across the tiers; framed boxes among the columns."""
    em = setter.body.em
    pitch = em * LINE_PITCH_EM
    layout = setter.layout
    right = area.right
    if rng.uniform() < 0.6:
        heading = setter.face(rp.HEADING_SCALE)
        column = words.phrase(6)[:int((area.bottom - area.top) // heading.em)]
        _, last_left = rp.vertical_columns(layout, [column], heading, right, area.left, area.top,
                                           heading.em * LINE_PITCH_EM, False)
        right = last_left - pitch
    tiers = 1 + rng.randint(3)
    gap = TIER_GAP_EM * em
    tier_height = (area.bottom - area.top - gap * (tiers - 1)) / tiers
    ruled = rng.uniform() < 0.5
    small = setter.face(SMALL_SCALE)
    for tier in range(tiers):
        top = area.top + tier * (tier_height + gap)
        if tier > 0 and ruled:
            middle = top - gap / 2
            layout.rules.append(rp.Rect(area.left, middle - setter.rule / 2, right, middle + setter.rule / 2))
        capacity = max(1, int(tier_height // em))
        # Where a framed box stands among the tier's columns, counted from the right (None: none).
        box_at = rng.uniform(0.3, 0.8) if rng.uniform() < 0.4 else None
        cell_right = right
        box_done = box_at is None
        columns = []
        while cell_right - em >= area.left:
            if not box_done and cell_right < right - box_at * (right - area.left):
                box_done = True
                count = BOX_COLUMNS[0] + rng.randint(BOX_COLUMNS[1] - BOX_COLUMNS[0] + 1)
                pad = BOX_PADDING_EM * em
                box_height = min(tier_height, (tier_height * rng.uniform(0.5, 1.0)))
                box_width = 2 * pad + count * small.em * LINE_PITCH_EM
                box_left = cell_right - pitch + em - box_width
                if box_left < area.left:
                    continue
                box_capacity = max(1, int((box_height - 2 * pad) // small.em))
                box_columns = rp.break_cjk(words.paragraph().strip('　'), box_capacity)[:count]
                rp.vertical_columns(layout, box_columns, small, cell_right - pitch + em - pad, box_left + pad,
                                    top + pad, small.em * LINE_PITCH_EM, False)
                r = setter.rule
                box_right, box_bottom = cell_right - pitch + em, top + box_height
                for rect in (rp.Rect(box_left, top, box_right, top + r), rp.Rect(box_left, box_bottom - r, box_right,
                                                                                  box_bottom),
                             rp.Rect(box_left, top, box_left + r, box_bottom), rp.Rect(box_right - r, top, box_right,
                                                                                       box_bottom)):
                    layout.rules.append(rect)
                cell_right = box_left - (pitch - em)
                continue
            if not columns:
                columns = rp.break_cjk(words.paragraph(), capacity)
            rp.vertical_columns(layout, [columns.pop(0)], setter.body, cell_right, area.left, top, pitch, False)
            cell_right -= pitch


# ---------------------------------------------------------------- the page

def render_plan(out_dir: str, name: str, seed: int) -> PlannedPage:
    """Draws the plan of the seed and writes its files; returns their paths and language."""
    rng = np.random.RandomState(seed)
    japanese = rng.uniform() < JAPANESE_SHARE
    vertical = japanese and rng.uniform() < VERTICAL_SHARE
    dpi = DPI_CHOICES[rng.randint(len(DPI_CHOICES))]
    fonts = JAPANESE_FONTS if japanese else ENGLISH_FONTS
    font = fonts[rng.randint(len(fonts))]
    size = BODY_SIZES[rng.randint(len(BODY_SIZES))] + (1.5 if vertical else 0.0)
    width, height = rp.page_pixels('a4', dpi)
    margin = rng.uniform(*MARGIN_MM) * dpi / 25.4
    area = rp.Rect(margin, margin, width - margin, height - margin)
    layout = rp.Layout()
    rule = max(1.0, round(0.75 * dpi / 72))
    setter = Setter(layout, japanese, font, size * dpi / 72.0, rule)
    words = Sentences(japanese, seed)
    (vertical_page if vertical else horizontal_page)(setter, words, area, rng)

    gray = np.full((height, width), 255, dtype=np.uint8)
    boxes = [rp.stamp_glyph(gray, glyph) for glyph in layout.glyphs]
    rp.draw_rules(gray, layout.rules)
    rp.draw_pictures(gray, layout.pictures, ('halftone', 'gray')[rng.randint(2)], dpi, seed)
    ink = gray < rp.INK_THRESHOLD
    turn = rng.uniform(*TURN_RANGE) * (1 if rng.uniform() < 0.5 else -1)
    gray, ink, boxes = rp.rotate_page(gray, ink, boxes, turn)
    request = rp.PageRequest(dpi=dpi, seed=seed, blur=round(rng.uniform(*BLUR_RANGE), 2),
                             noise=round(rng.uniform(*NOISE_RANGE), 1),
                             jpeg=JPEG_CHOICES[rng.randint(len(JPEG_CHOICES))])
    page = rp.write_page(request, out_dir, name, gray, ink, layout.lines, boxes)
    language = ('cjk', 'ja', 'jpn_vert' if vertical else 'jpn') if japanese else ('latin', 'en', 'eng')
    return PlannedPage(page.png, page.tiff, page.text, *language)


def main(argv: list) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--out', default='.')
    parser.add_argument('--seed', type=int, required=True)
    parser.add_argument('--name', help='base name of the files (default: plan_SEED)')
    args = parser.parse_args(argv)
    page = render_plan(args.out, args.name or f'plan_{args.seed}', args.seed)
    print(page.mode, page.probe_lang, page.tess_lang)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
