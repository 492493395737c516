#!/usr/bin/python3
"""Render synthetic test pages with exact ground truth.

Each page is written as a 1-bit CCITT G4 TIFF, an 8-bit grayscale PNG, the
text in reading order (<name>.txt), one ink box per character
(<name>.boxes.tsv) and one row per drawn line (<name>.lines.tsv: direction,
style and inclusive ink rectangle). Same arguments give the same bytes.
"""

import argparse
import dataclasses
import math
import os
import re
import sys
from typing import Callable, NamedTuple, Optional

import io

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONTS = {
    'mincho': ('/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf', 0),
    'gothic': ('/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf', 0),
    # Index 0 of the Noto CJK collections is the Japanese face.
    'noto-sans': ('/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc', 0),
    'noto-serif': ('/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc', 0),
    # The Chinese and Korean faces of the same collections, for pages in those scripts.
    'noto-serif-sc': ('/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc', 2),
    'noto-serif-tc': ('/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc', 3),
    'noto-serif-kr': ('/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc', 1),
    'noto-sans-sc': ('/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc', 2),
    'noto-sans-kr': ('/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc', 1),
}
KINDS = ('horizontal', 'vertical', 'english', 'table', 'ruled-table', 'mixed', 'columns-table',
         'vertical-table', 'magazine', 'magazine-ja')
# Magazine pages: English, or Japanese set across.
MAGAZINE_KINDS = ('magazine', 'magazine-ja')
RULE_STYLES = ('solid', 'dotted', 'dashed', 'double', 'none')
PAGE_SIZES_MM = {'a4': (210, 297), 'a5': (148, 210)}

# The ideographic em box of the IPA and Noto CJK fonts reaches 0.88 em above the baseline.
EM_BOX_ASCENT = 0.88
# A pixel darker than this is ink in the 1-bit page and in the character boxes.
INK_THRESHOLD = 128
# Shaping without ligatures keeps one glyph per character (kerning stays on).
NO_LIGATURES = ['-liga', '-clig']
# Vertical alternates: "、。" move to the upper right, "ー" and brackets turn.
VERTICAL_FORMS = ['vert']
TITLE_SCALE = 1.5
TITLE_LINE_PITCH_EM = 1.2
COLUMN_GAP_EM = 2.0
PARAGRAPH_GAP_LINES = 0.5
CELL_PADDING_EM = 0.4
# Dotted rules: square dots of the rule width, this many widths apart (centre to centre).
DOT_PITCH_RULES = 3
# Dashed rules: dashes this many widths long, this many widths apart (start to start).
DASH_LENGTH_RULES = 4
DASH_PITCH_RULES = 7
# Double rules: two strokes of the rule width with a gap of this many widths.
DOUBLE_GAP_RULES = 1.5
# Underlines sit this far below the baseline, so that descenders cross them.
UNDERLINE_DROP_EM = 0.1
# Side lines of vertical columns stand this far into the em cell's right edge,
# where the lowest strokes of a horizontal line's characters meet its underline.
SIDE_LINE_INSET_EM = 0.02
# A boxed title's frame keeps this much room around the title's em boxes.
TITLE_BOX_MARGIN_EM = 0.1
# A frame round the text block stands this far outside the text area.
TEXT_FRAME_GAP_EM = 0.6
# Vertical pages: white between tiers, heading size, ruby size, in em of the body.
TIER_GAP_EM = 2.0
HEADING_SCALE = 2.0
RUBY_SCALE = 0.5
# A rule touching a column stands this far into the column's em cell, em.
TOUCHING_RULE_INSET_EM = 0.06
# Magazine pages: three columns; a photograph at the top of the last column, as
# high as this share of the column's width, its caption under it in type this
# size (em of the body); a pull quote in the middle of the middle column in
# type this size, between rules; white round the picture and the quote, em.
MAGAZINE_COLUMNS = 3
PHOTO_HEIGHT_SHARE = 0.8
CAPTION_SCALE = 0.85
PULL_QUOTE_SCALE = 1.4
MAGAZINE_SPACE_EM = 0.8
# Halftone screens: dots on a grid turned by 45 degrees, this many lines an inch.
HALFTONE_LPI = 85
SCREEN_ANGLE_DEGREES = 45
# The photograph's tone: this many soft blobs over a gradient, darkness kept within these bounds.
PHOTO_BLOBS = 7
PHOTO_TONE = (0.12, 0.88)
# Worn type: the wear pattern's grain (sigma in pixels at 300 dpi); how many
# body paragraphs the generated magazine text holds (more than a page takes).
WEAR_GRAIN_PX = 1.2
MAGAZINE_PARAGRAPHS = 60
# Words that get ruby on vertical pages with --ruby, and their readings.
RUBY_READINGS = {'桜': 'さくら', '妹': 'いもうと', '電車': 'でんしゃ', '窓': 'まど', '灯台': 'とうだい',
                 '職人': 'しょくにん', '商店街': 'しょうてんがい'}

# Characters that may not start a line, and that may not end one.
NO_LINE_START = set('、。，．,.・：；？！!?)]}ー）」』】〕｝〉》'
                    'ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ')
NO_LINE_END = set('（「『【〔｛〈《([{')

SAMPLES = {
    'horizontal': (
        '文字認識の試験ページ\n'
        '　この文書は、文字認識の試験のために作られた見本です。横書きの段落がいくつか並び、'
        '句読点や括弧（かっこ）、長音記号「ー」を含みます。\n'
        '　画像の解像度は三百ドット毎インチを標準とし、二百や四百でも同じ内容を描きます。'
        '文字ごとの枠は、描かれた黒い画素にぴったり合わせて記録されます。\n'
        '　明日の天気は晴れのち曇り、気温は二十度前後になる見込みです。'
        'コーヒーを飲みながら、ゆっくりと新聞を読むのも良いでしょう。\n'
        '　表や縦書きの頁も同じ道具で作れます。雑音や照明のむらを加えれば、'
        '二値化や版面解析の試験にも使えます。\n'),
    'vertical': (
        '　春の朝、窓を開けると、やわらかな風が部屋に入ってきた。'
        '庭の桜はもう満開で、花びらが静かに舞っている。\n'
        '　「今日はどこへ行こうか」と妹が言った。私は少し考えてから、川沿いの道を歩こうと答えた。\n'
        '　遠くで電車の音が聞こえる。ボールを追いかける子どもたちの声も、どこか楽しそうだ。\n'),
    'english': (
        'Character Recognition Test Page\n'
        'Optical character recognition turns the picture of a printed page into text that '
        'a computer can search, edit and read aloud.\n'
        'This page was rendered by a small script so that every character has a known '
        'position. The boxes beside it are tight around the ink of each glyph, which lets '
        'tests measure segmentation exactly.\n'
        'Quick brown foxes jump over lazy dogs; numbers such as 1234567890 and symbols '
        'like (a), [b] and "c" appear too.\n'),
    'table': (
        '品名\t数量\t単価\t金額\n'
        'りんご\t12\t150\t1,800\n'
        'みかん\t30\t40\t1,200\n'
        'ぶどう\t5\t480\t2,400\n'
        '合計\t\t\t5,400\n'),
}
SAMPLES['ruled-table'] = SAMPLES['table']


def magazine_paragraphs(japanese: bool, seed: int = 1, count: int = MAGAZINE_PARAGRAPHS) -> list:
    """Distinct sentences made from word lists (a title first), so that text read
    in the wrong order cannot match text read in the right one; the seed picks the words."""
    rng = np.random.RandomState(seed)
    pick = lambda words: words[rng.randint(len(words))]
    if japanese:
        subjects = ['港の朝市', '古い灯台', '町の図書館', '川沿いの工場', '山の小学校', '駅前の書店', '海辺の畑',
                    '祭りの行列', '冬の市場', '夜の商店街', '島の郵便局', '森の研究所']
        actions = ['静かに人を迎える', '新しい計画を始めた', '長い歴史を伝えている', '多くの客でにぎわう',
                   '地元の人に支えられている', '昔の姿を今に残す', '季節ごとに表情を変える', '若い職人を育てている']
        details = ['毎週土曜日には', '雨の日でも', '十年前から', '夏の間だけ', '朝早くから', '町の人々とともに',
                   '駅から歩いて五分の所で', '川の流れを見ながら']
        sentence = lambda: f'{pick(details)}、{pick(subjects)}は{pick(actions)}。'
        title = '港町をたずねて　海と暮らす人々'
        indent = '　'
        join = ''
    else:
        subjects = ['The harbour market', 'An old lighthouse', 'The town library', 'A river mill',
                    'The hill school', 'A corner bookshop', 'The coastal farm', 'A winter fair',
                    'The night bakery', 'An island post office', 'The forest station', 'A small museum']
        actions = ['welcomes early visitors', 'started a bold new plan', 'keeps a long history alive',
                   'draws crowds every weekend', 'depends on its neighbours', 'shows its older face',
                   'changes with each season', 'trains young craftsmen']
        details = ['On most Saturdays', 'Even in heavy rain', 'For ten years now', 'During the summer',
                   'From early morning', 'With help from the town', 'Five minutes from the station',
                   'Beside the slow river']
        sentence = lambda: f'{pick(details)}, {pick(subjects).lower()} {pick(actions)}.'
        title = 'A Town by the Sea'
        indent = ''
        join = ' '
    paragraphs = [title]
    for _ in range(count):
        paragraphs.append(indent + join.join(sentence() for _ in range(3 + rng.randint(3))))
    return paragraphs


SAMPLES['magazine'] = '\n'.join(magazine_paragraphs(False)) + '\n'
SAMPLES['magazine-ja'] = '\n'.join(magazine_paragraphs(True)) + '\n'
MAGAZINE_EXTRAS = {
    # (caption, pull quote)
    'magazine': ('Photo: the harbour at dawn, seen from the old lighthouse.',
                 'We read the town as we read a page: one column after another.'),
    'magazine-ja': ('写真　夜明けの港。古い灯台から見た景色。', '「町は段を追って読む本のようだ」'),
}
# Vertical tables: one line per table column, right to left; its cells top to bottom.
SAMPLES['vertical-table'] = (
    '品名\t数量\t単価\n'
    'りんご\t十二\t百五十\n'
    'みかん\t三十\t四十\n'
    'ぶどう\t五\t四百八十\n')
# Mixed pages: the vertical sample as the body, then a caption and a table set across.
SAMPLES['mixed'] = SAMPLES['vertical'] + '表1　果物の値段\n' + SAMPLES['table']
# Columns with a table: the horizontal body twice, the table after its second paragraph,
# so that text stands above, below and beside the table on an A5 page.
_BODY = SAMPLES['horizontal'].splitlines(keepends=True)[1:]
SAMPLES['columns-table'] = ''.join(_BODY[:2]) + SAMPLES['table'] + ''.join(_BODY[2:] + _BODY)


@dataclasses.dataclass
class PageRequest:
    """Everything that decides how a page looks; the defaults make an A4 page at 300 dpi."""
    kind: str = 'horizontal'
    text: Optional[str] = None        # None: the built-in sample of the kind
    font: Optional[str] = None        # None: noto-serif for English, mincho otherwise
    size_pt: float = 10.5
    dpi: int = 300
    page: str = 'a4'                  # 'a4', 'a5' or 'WIDTHxHEIGHT' in pixels
    margin: str = '20mm'
    columns: int = 1
    title: bool = False               # first paragraph is a larger title over all columns
    spanning: int = 0                 # horizontal and english pages: the first body paragraph set across this many columns
    line_spacing: float = 1.5         # line pitch in em
    rule_width: str = '0.75pt'
    speckle: float = 0.0              # fraction of the page covered by black specks
    speckle_size: str = '1px'
    seed: int = 0
    lighting: float = 0.0             # how much darker the bottom right of the PNG gets (0..1)
    blur: float = 0.0                 # Gaussian blur of the PNG, sigma in pixels
    noise: float = 0.0                # Gaussian noise of the PNG, sigma in gray levels
    jpeg: int = 0                     # JPEG quality the PNG goes through (1..95); 0: none
    strokes: float = 0.0              # PNG: strokes thickened (filled, > 0) or thinned (broken, < 0) by pixels
    ink_fade: float = 0.0             # PNG: uneven ink, the share of ink that fades at the palest places (0..1)
    inner_rules: str = 'solid'        # ruled tables: style of the lines between cells
    frame: str = 'solid'              # ruled tables: style of the outer frame
    touch: bool = False               # ruled tables: each row's text sits on its bottom rule
    span_every: int = 0               # ruled tables: every n-th row's first two cells are one cell
    stacked_first_column: bool = False  # ruled tables: the first cell of each row set as vertical text
    underline: int = 0                # every n-th text line is underlined (a side line right of a column); 0: none
    boxed_title: bool = False         # horizontal pages: a frame round the title
    text_frame: bool = False          # vertical and horizontal pages: a frame (of the frame style) round the text
    # Vertical pages only: columns in this many tiers; the title as a heading
    # column set across the tiers; ruby beside some words; a rule in the
    # white between tiers; a vertical rule touching the first column.
    tiers: int = 1
    ruby: bool = False
    tier_rule: bool = False
    touching_rule: bool = False
    rotate: float = 0.0               # degrees counter-clockwise, any angle; the canvas grows
    black_corners: bool = False       # rotated pages: the corners the turn opens are black (in both images)
    turn: int = 0                     # quarter turns counter-clockwise: 0, 90, 180 or 270 degrees
    shake: float = 0.0                # camera shake of the PNG: length of the motion in pixels
    shake_angle: float = 0.0          # its direction, degrees counter-clockwise from the x axis
    defocus: float = 0.0              # defocus of the PNG: radius of the blur disk in pixels
    perspective: Optional[tuple] = None  # camera: the page's corners in the photograph (fractions)
    barrel: float = 0.0               # camera: radial lens coefficient (negative: barrel)
    spread: bool = False              # two facing pages of a book on a scanner bed
    fold_clips: bool = False          # spreads: black clips over the fold at top and bottom
    sheets: int = 0                   # spreads: the other leaves' edges as this many separate sheets; 0: one streaked band
    dark_bed: bool = False            # spreads: a dark bed round the book, as on a scan from film
    deep_fold: bool = False           # spreads: a wider fold with a deep shadow, as in a tight binding
    picture: str = 'halftone'         # magazine pages: the photograph 'halftone' (screened dots) or 'gray' (smooth)
    worn: float = 0.0                 # worn type of old print: share of the strokes' edge lost (0..1)


class RenderedPage(NamedTuple):
    tiff: str
    png: str
    text: str
    boxes: str


class Rect(NamedTuple):
    left: float
    top: float
    right: float
    bottom: float


class RuleTruth(NamedTuple):
    """Where one drawn line lies: inclusive pixels of all its ink (both strokes of a
    double line), its direction ('h' or 'v') and style (solid, dotted, dashed, double, underline)."""
    direction: str
    style: str
    left: int
    top: int
    right: int
    bottom: int


class TextLineTruth(NamedTuple):
    """Where one text line of a spread lies: its direction ('h' or 'v') and the inclusive
    pixel box of all its characters' ink (ruby left out)."""
    direction: str
    left: int
    top: int
    right: int
    bottom: int


class Box(NamedTuple):
    """Inclusive pixel box of one character's ink, with where the character sits in the text."""
    char: str
    left: int
    top: int
    right: int
    bottom: int
    line: int
    row: int
    col: int


class Face:
    """A font at an exact em size in pixels; advances are scaled from the nearest whole size."""

    def __init__(self, font_name: str, em_px: float):
        path, index = FONTS[font_name]
        self.font_name = font_name
        self.em = em_px
        self.font = ImageFont.truetype(path, max(1, round(em_px)), index=index,
                                       layout_engine=ImageFont.Layout.RAQM)
        self._scale = em_px / self.font.size

    def width(self, text: str) -> float:
        return self.font.getlength(text, features=NO_LIGATURES) * self._scale if text else 0.0

    def pen_offsets(self, line: str) -> list:
        """Pen position of each character from the line start, kerning included."""
        return [self.width(line[:i + 1]) - self.width(line[i]) for i in range(len(line))]


@dataclasses.dataclass
class Glyph:
    """One character to draw: its pen origin on the baseline, in page pixels."""
    char: str
    face: Face
    x: float
    baseline: float
    line: int
    row: int = -1
    col: int = -1
    vertical: bool = False


@dataclasses.dataclass
class Layout:
    glyphs: list = dataclasses.field(default_factory=list)
    rules: list = dataclasses.field(default_factory=list)   # filled Rects
    truth: list = dataclasses.field(default_factory=list)   # RuleTruth of the drawn lines
    lines: list = dataclasses.field(default_factory=list)   # ground-truth text lines
    pictures: list = dataclasses.field(default_factory=list)  # Rects of photographs
    truncated: bool = False

    def add_line(self, text: str, glyphs: list) -> None:
        self.lines.append(text)
        self.glyphs.extend(glyphs)


# ---------------------------------------------------------------- units

def parse_length(text: str, dpi: int) -> float:
    """A length such as '20mm', '0.75pt', '0.5in' or '40px', in pixels."""
    match = re.fullmatch(r'\s*([0-9]*\.?[0-9]+)\s*(mm|pt|in|px)\s*', text)
    if not match:
        raise ValueError(f'length {text!r} needs a unit: mm, pt, in or px')
    value, unit = float(match.group(1)), match.group(2)
    per_inch = {'mm': 25.4, 'pt': 72.0, 'in': 1.0}
    return value if unit == 'px' else value * dpi / per_inch[unit]


def page_pixels(page: str, dpi: int) -> tuple:
    name = page.lower()
    if name in PAGE_SIZES_MM:
        return tuple(round(mm * dpi / 25.4) for mm in PAGE_SIZES_MM[name])
    match = re.fullmatch(r'(\d+)x(\d+)', name)
    if not match:
        raise ValueError(f'page {page!r} is neither a4, a5 nor WIDTHxHEIGHT in pixels')
    return int(match.group(1)), int(match.group(2))


# ---------------------------------------------------------------- line breaking

def break_cjk(text: str, capacity: int) -> list:
    """Splits into lines of at most capacity characters, keeping closing marks off a
    line's start and opening marks off its end."""
    lines = []
    while len(text) > capacity:
        cut = capacity
        while cut > 1 and (text[cut] in NO_LINE_START or text[cut - 1] in NO_LINE_END):
            cut -= 1
        lines.append(text[:cut])
        text = text[cut:]
    return lines + [text] if text else lines


def wrap_cjk(paragraph: str, face: Face, width: float) -> list:
    return break_cjk(paragraph, max(1, int(width // face.em)))


def wrap_words(paragraph: str, face: Face, width: float) -> list:
    """Greedy word wrap; a word longer than the line is cut between characters."""
    lines, current = [], ''
    for word in paragraph.split():
        candidate = f'{current} {word}' if current else word
        if face.width(candidate) <= width:
            current = candidate
            continue
        if current:
            lines.append(current)
        while face.width(word) > width and len(word) > 1:
            cut = 1
            while face.width(word[:cut + 1]) <= width:
                cut += 1
            lines.append(word[:cut])
            word = word[cut:]
        current = word
    return lines + [current] if current else lines


# ---------------------------------------------------------------- layouts

def line_glyphs(line: str, face: Face, left: float, baseline: float, index: int,
                row: int = -1, col: int = -1) -> list:
    """Glyphs of one horizontal line; spaces advance the pen but draw nothing."""
    return [Glyph(char, face, left + offset, baseline, index, row, col)
            for char, offset in zip(line, face.pen_offsets(line)) if not char.isspace()]


def column_frames(area: Rect, columns: int, gap: float) -> list:
    width = (area.right - area.left - gap * (columns - 1)) / columns
    return [Rect(area.left + i * (width + gap), area.top,
                 area.left + i * (width + gap) + width, area.bottom) for i in range(columns)]


def place_title(layout: Layout, title: str, face: Face, area: Rect,
                wrap: Callable, pitch: float) -> float:
    """Centres the title over the full text width; returns where the body starts."""
    top = area.top
    for line in wrap(title, face, area.right - area.left):
        if top + face.em > area.bottom:
            layout.truncated = True
            break
        left = area.left + (area.right - area.left - face.width(line)) / 2
        layout.add_line(line, line_glyphs(line, face, left, top + EM_BOX_ASCENT * face.em,
                                          len(layout.lines)))
        top += face.em * TITLE_LINE_PITCH_EM
    return top + pitch


def flow_lines(layout: Layout, paragraphs: list, face: Face, frames: list,
               wrap: Callable, pitch: float, entering: Optional[Callable] = None) -> None:
    """Fills the frames top to bottom, one after the other, with wrapped paragraphs;
    entering(i) is called when the text reaches frame i > 0, before its first line."""
    frame_index, top = 0, frames[0].top
    for paragraph in paragraphs:
        for line in wrap(paragraph, face, frames[0].right - frames[0].left):
            if top + face.em > frames[frame_index].bottom:
                frame_index += 1
                if frame_index == len(frames):
                    layout.truncated = True
                    return
                if entering is not None:
                    entering(frame_index)
                top = frames[frame_index].top
            baseline = top + EM_BOX_ASCENT * face.em
            layout.add_line(line, line_glyphs(line, face, frames[frame_index].left, baseline,
                                              len(layout.lines)))
            top += pitch
        if top > frames[frame_index].top:
            top += PARAGRAPH_GAP_LINES * pitch


def layout_horizontal(request: PageRequest, paragraphs: list, face: Face, area: Rect,
                      wrap: Callable) -> Layout:
    layout = Layout()
    pitch = request.line_spacing * face.em
    if request.title and paragraphs:
        title_face = Face(request.font, face.em * TITLE_SCALE)
        area = area._replace(top=place_title(layout, paragraphs[0], title_face, area, wrap, pitch))
        paragraphs = paragraphs[1:]
    frames = column_frames(area, request.columns, COLUMN_GAP_EM * face.em)
    if request.spanning and paragraphs:
        # The first body paragraph across the first columns; those columns start
        # under it, the others at the top.
        spanned = frames[:request.spanning]
        width = spanned[-1].right - spanned[0].left
        below = set_block(layout, wrap(paragraphs[0], face, width), face, spanned[0].left, area.top, pitch)
        below += pitch  # a blank line under it
        frames = [frame._replace(top=below) for frame in spanned] + frames[request.spanning:]
        paragraphs = paragraphs[1:]
    flow_lines(layout, paragraphs, face, frames, wrap, pitch)
    return layout


def layout_vertical(request: PageRequest, paragraphs: list, face: Face, area: Rect) -> Layout:
    """Columns from right to left, characters top to bottom in em cells."""
    layout = Layout()
    pitch = request.line_spacing * face.em
    capacity = max(1, int((area.bottom - area.top) // face.em))
    cell_left = area.right - face.em
    for column in (c for p in paragraphs for c in break_cjk(p, capacity)):
        if cell_left < area.left:
            layout.truncated = True
            break
        index = len(layout.lines)
        glyphs = [Glyph(char, face, cell_left, area.top + (j + EM_BOX_ASCENT) * face.em,
                        index, vertical=True)
                  for j, char in enumerate(column) if not char.isspace()]
        layout.add_line(column, glyphs)
        cell_left -= pitch
    return layout


def ruby_glyphs(column: str, face: Face, cell_left: float, top: float) -> list:
    """Ruby of the known words of a column, set small at the right of their characters."""
    ruby_face = Face(face.font_name, face.em * RUBY_SCALE)
    glyphs = []
    for word, reading in RUBY_READINGS.items():
        start = column.find(word)
        while start >= 0:
            centre = top + (start + len(word) / 2) * face.em
            first = centre - len(reading) * ruby_face.em / 2
            glyphs += [Glyph(char, ruby_face, cell_left + face.em,
                             first + (k + EM_BOX_ASCENT) * ruby_face.em, -1, vertical=True)
                       for k, char in enumerate(reading)]
            start = column.find(word, start + len(word))
    return glyphs


def vertical_columns(layout: Layout, columns: list, face: Face, right: float, left: float,
                     top: float, pitch: float, ruby: bool) -> tuple:
    """Sets columns from `right` leftwards down from `top` until `left`; returns the
    columns left over and the left edge of the last column set."""
    cell_left = right - face.em
    while columns and cell_left >= left:
        column = columns.pop(0)
        glyphs = [Glyph(char, face, cell_left, top + (j + EM_BOX_ASCENT) * face.em,
                        len(layout.lines), vertical=True)
                  for j, char in enumerate(column) if not char.isspace()]
        layout.add_line(column, glyphs)
        if ruby:
            layout.glyphs.extend(ruby_glyphs(column, face, cell_left, top))
        cell_left -= pitch
    return columns, cell_left + pitch


def layout_vertical_page(request: PageRequest, paragraphs: list, face: Face, area: Rect) -> Layout:
    """Vertical text in tiers: an optional heading column at the right over all
    tiers, then the tiers top to bottom, each filled with columns right to left;
    ruby, rules between the tiers and a rule touching the first column on request."""
    layout = Layout()
    pitch = request.line_spacing * face.em
    right = area.right
    if request.title and paragraphs:
        heading = Face(request.font, face.em * HEADING_SCALE)
        capacity = max(1, int((area.bottom - area.top) // heading.em))
        _, last_left = vertical_columns(layout, break_cjk(paragraphs[0], capacity), heading, right,
                                        area.left, area.top, heading.em * request.line_spacing, False)
        right = last_left - pitch + face.em
        paragraphs = paragraphs[1:]
    gap = TIER_GAP_EM * face.em
    tier_height = (area.bottom - area.top - gap * (request.tiers - 1)) / request.tiers
    capacity = max(1, int(tier_height // face.em))
    columns = [c for p in paragraphs for c in break_cjk(p, capacity)]
    rule = max(1.0, round(parse_length(request.rule_width, request.dpi)))
    for tier in range(request.tiers):
        top = area.top + tier * (tier_height + gap)
        if tier > 0 and request.tier_rule:
            middle = top - gap / 2
            layout.rules.append(Rect(area.left, middle - rule / 2, right, middle + rule / 2))
        if tier == 0 and request.touching_rule and columns:
            x = right - face.em + TOUCHING_RULE_INSET_EM * face.em
            layout.rules.append(Rect(x, top, x + rule, top + capacity * face.em))
        columns, _ = vertical_columns(layout, columns, face, right, area.left, top, pitch, request.ruby)
    layout.truncated = bool(columns)
    return layout


def set_block(layout: Layout, lines: list, face: Face, left: float, top: float, pitch: float) -> float:
    """Sets lines one under the other from top; returns the top of the next line."""
    for line in lines:
        layout.add_line(line, line_glyphs(line, face, left, top + EM_BOX_ASCENT * face.em, len(layout.lines)))
        top += pitch
    return top


def layout_magazine(request: PageRequest, paragraphs: list, face: Face, area: Rect, wrap: Callable) -> Layout:
    """A title over three columns; a photograph with its caption at the top of the
    last column, a pull quote between rules in the middle of the middle one; the
    body flows down the columns one after the other around them. Read in that
    order: title, first column, middle column with its quote in place, caption, last column."""
    layout = Layout()
    pitch = request.line_spacing * face.em
    title_face = Face(request.font, face.em * TITLE_SCALE)
    area = area._replace(top=place_title(layout, paragraphs[0], title_face, area, wrap, pitch))
    frames = column_frames(area, MAGAZINE_COLUMNS, COLUMN_GAP_EM * face.em)
    width = frames[0].right - frames[0].left
    space = MAGAZINE_SPACE_EM * face.em
    rule = max(1.0, round(parse_length(request.rule_width, request.dpi)))
    caption, quote = MAGAZINE_EXTRAS[request.kind]
    caption_face = Face('noto-sans', face.em * CAPTION_SCALE)
    quote_face = Face(request.font, face.em * PULL_QUOTE_SCALE)
    caption_lines = wrap(caption, caption_face, width)
    quote_lines = wrap(quote, quote_face, width)

    # The photograph and its caption take the top of the last column.
    last = frames[-1]
    photo = Rect(last.left, last.top, last.right, last.top + width * PHOTO_HEIGHT_SHARE)
    caption_top = photo.bottom + space
    caption_pitch = caption_face.em * TITLE_LINE_PITCH_EM
    body_top = caption_top + len(caption_lines) * caption_pitch + space
    # The quote stands between rules halfway down the middle column.
    middle = frames[1]
    quote_height = len(quote_lines) * quote_face.em * TITLE_LINE_PITCH_EM
    quote_top = round((middle.top + middle.bottom - quote_height) / 2 / pitch) * pitch
    upper_rule, lower_rule = quote_top - space, quote_top + quote_height + space

    def insert(index: int) -> None:
        # Before the lower half of the middle column: the quote; before the last column: the caption.
        if index == 2:
            for y in (upper_rule, lower_rule):
                layout.rules.append(Rect(middle.left, y - rule / 2, middle.right, y + rule / 2))
            set_block(layout, quote_lines, quote_face, middle.left, quote_top, quote_face.em * TITLE_LINE_PITCH_EM)
        elif index == 3:
            layout.pictures.append(photo)
            set_block(layout, caption_lines, caption_face, last.left, caption_top, caption_pitch)

    flowed = [frames[0], middle._replace(bottom=upper_rule - space),
              middle._replace(top=lower_rule + space), last._replace(top=body_top)]
    flow_lines(layout, paragraphs[1:], face, flowed, wrap, pitch, insert)
    return layout


def layout_mixed(request: PageRequest, lines: list, face: Face, area: Rect) -> Layout:
    """A vertical body in the upper part of the area, columns right to left, and
    under it, set across, a caption (the last line without tabs) and a ruled table
    (the lines with tabs); read in that order."""
    rows = [line.split('\t') for line in lines if '\t' in line]
    paragraphs = [line for line in lines if '\t' not in line]
    caption, paragraphs = paragraphs[-1], paragraphs[:-1]
    rule = max(1.0, round(parse_length(request.rule_width, request.dpi)))
    row_pitch = face.em + 2 * CELL_PADDING_EM * face.em + rule
    gap = TIER_GAP_EM * face.em
    table_top = area.bottom - len(rows) * row_pitch - rule
    caption_top = table_top - face.em * TITLE_LINE_PITCH_EM
    capacity = max(1, int((caption_top - gap - area.top) // face.em))
    layout = Layout()
    columns = [c for p in paragraphs for c in break_cjk(p, capacity)]
    columns, _ = vertical_columns(layout, columns, face, area.right, area.left, area.top,
                                  request.line_spacing * face.em, False)
    layout.add_line(caption, line_glyphs(caption, face, area.left, caption_top + EM_BOX_ASCENT * face.em,
                                         len(layout.lines)))
    table = layout_table(request, rows, face, area._replace(top=table_top))
    for glyph in table.glyphs:
        glyph.line += len(layout.lines)
    layout.lines += table.lines
    layout.glyphs += table.glyphs
    layout.rules += table.rules
    layout.truncated = bool(columns) or table.truncated
    return layout


def layout_table(request: PageRequest, rows: list, face: Face, area: Rect) -> Layout:
    """A ruled grid at the top left of the text area, one text line per cell."""
    layout = Layout()
    rule = max(1.0, round(parse_length(request.rule_width, request.dpi)))
    padding = CELL_PADDING_EM * face.em
    column_count = max(len(r) for r in rows)
    rows = [r + [''] * (column_count - len(r)) for r in rows]
    widths = [max(face.width(r[c]) for r in rows) + 2 * padding for c in range(column_count)]
    row_height = face.em + 2 * padding
    xs = [area.left + sum(widths[:c]) + c * rule for c in range(column_count + 1)]
    if xs[-1] + rule > area.right:
        raise ValueError('the table is wider than the text area: use a smaller font or page margin')
    ys = [area.top]
    for r, cells in enumerate(rows):
        if ys[-1] + rule + row_height + rule > area.bottom:
            layout.truncated = True
            break
        baseline = ys[-1] + rule + padding + EM_BOX_ASCENT * face.em
        glyphs = [g for c, cell in enumerate(cells)
                  for g in line_glyphs(cell, face, xs[c] + rule + padding, baseline, r, r, c)]
        layout.add_line('\t'.join(cells).rstrip('\t'), glyphs)
        ys.append(ys[-1] + rule + row_height)
    layout.rules += [Rect(x, ys[0], x + rule, ys[-1] + rule) for x in xs]
    layout.rules += [Rect(xs[0], y, xs[-1] + rule, y + rule) for y in ys]
    return layout


def add_rule(layout: Layout, rect: Rect, style: str, rule: float) -> None:
    """Draws one line filling rect (a dotted one as dots along it, a dashed one as
    dashes, a double one as two strokes of the rule width at its edges) and records
    its truth. rect is in page pixels; its rounded edges are the drawn ones."""
    left, top, right, bottom = (round(v) for v in rect)
    if right <= left or bottom <= top or style == 'none':
        return
    horizontal = right - left >= bottom - top
    width = max(1, round(rule))
    if style == 'double':
        if horizontal:
            layout.rules += [Rect(left, top, right, top + width), Rect(left, bottom - width, right, bottom)]
        else:
            layout.rules += [Rect(left, top, left + width, bottom), Rect(right - width, top, right, bottom)]
    elif style in ('dotted', 'dashed'):
        dotted = style == 'dotted'
        pitch = max(2, round((DOT_PITCH_RULES if dotted else DASH_PITCH_RULES) * rule))
        length = width if dotted else round(DASH_LENGTH_RULES * rule)
        start, end = (left, right) if horizontal else (top, bottom)
        for a in range(start, end - length + 1, pitch):
            layout.rules.append(Rect(a, top, a + length, bottom) if horizontal else Rect(left, a, right, a + length))
        end = start + (end - length - start) // pitch * pitch + length
        right, bottom = (end, bottom) if horizontal else (right, end)
    else:
        layout.rules.append(Rect(left, top, right, bottom))
    layout.truth.append(RuleTruth('h' if horizontal else 'v', style, left, top, right - 1, bottom - 1))


def rule_band(style: str, rule: float) -> float:
    """Room a line of the style takes across itself."""
    if style == 'none':
        return 0.0
    return (2 + DOUBLE_GAP_RULES) * rule if style == 'double' else rule


def add_styled_rule(layout: Layout, horizontal: bool, at: float, start: float, end: float, style: str,
                    rule: float) -> None:
    """A line across [start, end] whose band begins at `at`."""
    band = rule_band(style, rule)
    rect = Rect(start, at, end, at + band) if horizontal else Rect(at, start, at + band, end)
    add_rule(layout, rect, style, rule)


def ink_bottom(glyph: Glyph) -> int:
    """Lowest page row the glyph's ink reaches, as stamp_glyph will draw it."""
    pixels, _, top = render_glyph(glyph)
    return top + int(np.nonzero(pixels < INK_THRESHOLD)[0].max())


def layout_ruled_table(request: PageRequest, rows: list, face: Face, area: Rect) -> Layout:
    """A ruled grid like layout_table, with the frame and the inner lines in their own
    styles; with touch each row's bottom line runs through the lowest ink of its text."""
    layout = Layout()
    rule = max(1.0, round(parse_length(request.rule_width, request.dpi)))
    padding = CELL_PADDING_EM * face.em
    column_count = max(len(r) for r in rows)
    rows = [r + [''] * (column_count - len(r)) for r in rows]
    spanned = set()
    if request.span_every and column_count >= 2:
        # The spanning cell keeps the first cell's text; the second's is dropped.
        spanned = {r for r in range(len(rows)) if (r + 1) % request.span_every == 0}
        rows = [[r[0], ''] + r[2:] if i in spanned else r for i, r in enumerate(rows)]
    widths = [max(face.width(r[c]) for r in rows) + 2 * padding for c in range(column_count)]
    styles_x = [request.frame] + [request.inner_rules] * (column_count - 1) + [request.frame]
    xs = [area.left]
    for c in range(column_count):
        xs.append(xs[-1] + rule_band(styles_x[c], rule) + widths[c])
    if xs[-1] + rule_band(request.frame, rule) > area.right:
        raise ValueError('the table is wider than the text area: use a smaller font or page margin')
    ys, styles_y = [area.top], [request.frame]
    for r, cells in enumerate(rows):
        top = ys[-1] + rule_band(styles_y[-1], rule)
        baseline = top + padding + EM_BOX_ASCENT * face.em
        bottom = top + face.em + 2 * padding
        glyphs = [g for c, cell in enumerate(cells)
                  for g in line_glyphs(cell, face, xs[c] + rule_band(styles_x[c], rule) + padding,
                                       baseline, r, r, c)]
        if request.touch and glyphs:
            # The line's first row is the row above the lowest ink: they overlap by two rows.
            bottom = max(ink_bottom(g) for g in glyphs) - 1
        if bottom + rule_band(request.frame, rule) > area.bottom:
            layout.truncated = True
            break
        layout.add_line('\t'.join(cells).rstrip('\t'), glyphs)
        ys.append(bottom)
        styles_y.append(request.inner_rules)
    styles_y[-1] = request.frame
    right = xs[-1] + rule_band(styles_x[-1], rule)
    bottom = ys[-1] + rule_band(styles_y[-1], rule)
    for y, style in zip(ys, styles_y):
        add_styled_rule(layout, True, y, xs[0], right, style, rule)
    for index, (x, style) in enumerate(zip(xs, styles_x)):
        start = ys[0]
        if index == 1:
            # The line between the first two columns leaves out the spanned rows.
            for r in sorted(r for r in spanned if r + 1 < len(ys)):
                add_styled_rule(layout, False, x, start, ys[r] + rule_band(styles_y[r], rule), style, rule)
                start = ys[r + 1]
        add_styled_rule(layout, False, x, start, bottom, style, rule)
    return layout


def layout_columns_table(request: PageRequest, lines: list, face: Face, area: Rect) -> Layout:
    """Horizontal text in columns, filled one after the other, with a ruled table (the
    lines with tabs) set in its column where it stands in the text; the text goes on
    under it. A table too tall for what is left of a column starts the next one."""
    layout = Layout()
    pitch = request.line_spacing * face.em
    frames = column_frames(area, request.columns, COLUMN_GAP_EM * face.em)
    frame_index, top = 0, frames[0].top
    width = frames[0].right - frames[0].left
    index = 0
    while index < len(lines) and frame_index < len(frames):
        if '\t' in lines[index]:
            end = index
            while end < len(lines) and '\t' in lines[end]:
                end += 1
            rows = [line.split('\t') for line in lines[index:end]]
            while frame_index < len(frames):
                frame = frames[frame_index]
                table = layout_ruled_table(request, rows, face, frame._replace(top=top))
                if not table.truncated:
                    break
                frame_index += 1
                top = frames[frame_index].top if frame_index < len(frames) else top
            if frame_index == len(frames):
                break
            for glyph in table.glyphs:
                glyph.line += len(layout.lines)
            layout.lines += table.lines
            layout.glyphs += table.glyphs
            layout.rules += table.rules
            layout.truth += table.truth
            top = max(rule.bottom for rule in table.rules) + pitch
            index = end
            continue
        for line in wrap_cjk(lines[index], face, width):
            if top + face.em > frames[frame_index].bottom:
                frame_index += 1
                if frame_index == len(frames):
                    break
                top = frames[frame_index].top
            layout.add_line(line, line_glyphs(line, face, frames[frame_index].left,
                                              top + EM_BOX_ASCENT * face.em, len(layout.lines)))
            top += pitch
        else:
            top += PARAGRAPH_GAP_LINES * pitch
        index += 1
    layout.truncated = index < len(lines)
    return layout


def layout_stacked_table(request: PageRequest, rows: list, face: Face, area: Rect) -> Layout:
    """A ruled grid whose first column is one character wide and holds each row's first
    cell as vertical text, its characters stacked top to bottom; the row is as tall as
    that cell, the other cells are one line at the row's top."""
    layout = Layout()
    rule = max(1.0, round(parse_length(request.rule_width, request.dpi)))
    padding = CELL_PADDING_EM * face.em
    column_count = max(len(r) for r in rows)
    rows = [r + [''] * (column_count - len(r)) for r in rows]
    widths = [face.em + 2 * padding] + [max(face.width(r[c]) for r in rows) + 2 * padding
                                        for c in range(1, column_count)]
    xs = [area.left + sum(widths[:c]) + c * rule for c in range(column_count + 1)]
    if xs[-1] + rule > area.right:
        raise ValueError('the table is wider than the text area: use a smaller font or page margin')
    ys = [area.top]
    for r, cells in enumerate(rows):
        top = ys[-1] + rule + padding
        height = max(1, len(cells[0])) * face.em + 2 * padding
        if ys[-1] + rule + height + rule > area.bottom:
            layout.truncated = True
            break
        glyphs = [Glyph(char, face, xs[0] + rule + padding, top + (j + EM_BOX_ASCENT) * face.em, r, r, 0,
                        vertical=True) for j, char in enumerate(cells[0])]
        baseline = top + EM_BOX_ASCENT * face.em
        glyphs += [g for c, cell in enumerate(cells) if c > 0
                   for g in line_glyphs(cell, face, xs[c] + rule + padding, baseline, r, r, c)]
        layout.add_line('\t'.join(cells).rstrip('\t'), glyphs)
        ys.append(ys[-1] + rule + height)
    for y in ys:
        add_styled_rule(layout, True, y, xs[0], xs[-1] + rule, request.frame if y in (ys[0], ys[-1]) else
                        request.inner_rules, rule)
    for x in xs:
        add_styled_rule(layout, False, x, ys[0], ys[-1] + rule, request.frame if x in (xs[0], xs[-1]) else
                        request.inner_rules, rule)
    return layout


def layout_vertical_table(request: PageRequest, columns: list, face: Face, area: Rect) -> Layout:
    """A ruled grid at the top right of the text area for vertical writing: each
    given line is a table column, set from the right leftwards, and each of its
    cells holds its text top to bottom, in several columns (right to left, at
    the line pitch) where a '/' breaks it. A box's row is its cell's place from
    the top, its col the table column's from the right."""
    layout = Layout()
    rule = max(1.0, round(parse_length(request.rule_width, request.dpi)))
    padding = CELL_PADDING_EM * face.em
    pitch = request.line_spacing * face.em
    row_count = max(len(c) for c in columns)
    cells = [[cell.split('/') for cell in c + [''] * (row_count - len(c))] for c in columns]
    heights = [max(len(part) for c in cells for part in c[r]) * face.em + 2 * padding for r in range(row_count)]
    ys = [area.top + sum(heights[:r]) + r * rule for r in range(row_count + 1)]
    if ys[-1] + rule > area.bottom:
        raise ValueError('the table is taller than the text area: use a smaller font or page margin')
    xs = [area.right - rule]
    for c, column in enumerate(cells):
        parts = max(len(cell) for cell in column)
        left = xs[-1] - (parts - 1) * pitch - face.em - 2 * padding - rule
        if left < area.left:
            layout.truncated = True
            break
        glyphs = [Glyph(char, face, xs[-1] - padding - face.em - k * pitch,
                        ys[r] + rule + padding + (j + EM_BOX_ASCENT) * face.em, c, r, c, vertical=True)
                  for r, cell in enumerate(column) for k, part in enumerate(cell)
                  for j, char in enumerate(part) if not char.isspace()]
        layout.add_line('\t'.join(''.join(cell) for cell in column).rstrip('\t'), glyphs)
        xs.append(left)
    layout.rules += [Rect(x, ys[0], x + rule, ys[-1] + rule) for x in xs]
    layout.rules += [Rect(xs[-1], y, xs[0] + rule, y + rule) for y in ys]
    return layout


def add_underlines(layout: Layout, every: int, rule: float) -> None:
    """Underlines every n-th text line from its first pen position to its last advance;
    a vertical column gets its line down its right side, from its first character's
    em cell to its last one's."""
    by_line = {}
    for glyph in layout.glyphs:
        by_line.setdefault(glyph.line, []).append(glyph)
    for index, glyphs in sorted(by_line.items()):
        if (index + 1) % every:
            continue
        face, baseline = glyphs[0].face, glyphs[0].baseline
        if glyphs[0].vertical:
            x = glyphs[0].x + face.em - SIDE_LINE_INSET_EM * face.em
            top = min(g.baseline for g in glyphs) - EM_BOX_ASCENT * face.em
            bottom = max(g.baseline for g in glyphs) + (1 - EM_BOX_ASCENT) * face.em
            add_rule(layout, Rect(x, top, x + rule, bottom), 'underline', rule)
            continue
        start = min(g.x for g in glyphs)
        end = max(g.x + face.width(g.char) for g in glyphs)
        top = baseline + UNDERLINE_DROP_EM * face.em
        add_rule(layout, Rect(start, top, end, top + rule), 'underline', rule)


def add_title_box(layout: Layout, rule: float) -> None:
    """A solid frame round the em boxes of the title (line 0)."""
    glyphs = [g for g in layout.glyphs if g.line == 0]
    if not glyphs:
        return
    face = glyphs[0].face
    margin = TITLE_BOX_MARGIN_EM * face.em
    left = min(g.x for g in glyphs) - margin - rule
    right = max(g.x + face.width(g.char) for g in glyphs) + margin + rule
    top = min(g.baseline for g in glyphs) - EM_BOX_ASCENT * face.em - margin - rule
    bottom = max(g.baseline for g in glyphs) + (1 - EM_BOX_ASCENT) * face.em + margin + rule
    for rect in (Rect(left, top, right, top + rule), Rect(left, bottom - rule, right, bottom),
                 Rect(left, top, left + rule, bottom), Rect(right - rule, top, right, bottom)):
        add_rule(layout, rect, 'solid', rule)


def add_text_frame(layout: Layout, area: Rect, face, style: str, rule: float) -> None:
    """A frame of the given style round the whole text area, as printed books box their pages."""
    gap = TEXT_FRAME_GAP_EM * face.em
    left, top, right, bottom = area.left - gap, area.top - gap, area.right + gap, area.bottom + gap
    width = (2 + DOUBLE_GAP_RULES) * rule if style == 'double' else rule
    for rect in (Rect(left, top, right, top + width), Rect(left, bottom - width, right, bottom),
                 Rect(left, top, left + width, bottom), Rect(right - width, top, right, bottom)):
        add_rule(layout, rect, style, rule)


def build_layout(request: PageRequest, text: str, area: Rect) -> Layout:
    layout = build_text_layout(request, text, area)
    if request.text_frame and request.kind in ('vertical', 'horizontal'):
        add_text_frame(layout, area, Face(request.font, request.size_pt * request.dpi / 72.0), request.frame,
                       max(1.0, round(parse_length(request.rule_width, request.dpi))))
    return layout


def build_text_layout(request: PageRequest, text: str, area: Rect) -> Layout:
    face = Face(request.font, request.size_pt * request.dpi / 72.0)
    if request.kind == 'table':
        return layout_table(request, [line.split('\t') for line in text.splitlines() if line.strip()],
                            face, area)
    if request.kind == 'ruled-table' and request.stacked_first_column:
        return layout_stacked_table(request, [line.split('\t') for line in text.splitlines() if line.strip()],
                                    face, area)
    if request.kind == 'ruled-table':
        return layout_ruled_table(request, [line.split('\t') for line in text.splitlines() if line.strip()],
                                  face, area)
    if request.kind == 'columns-table':
        return layout_columns_table(request, [line.rstrip() for line in text.splitlines() if line.strip()],
                                    face, area)
    if request.kind == 'vertical-table':
        return layout_vertical_table(request, [line.split('\t') for line in text.splitlines() if line.strip()],
                                     face, area)
    if request.kind == 'mixed':
        return layout_mixed(request, [line.rstrip() for line in text.splitlines() if line.strip()], face, area)
    paragraphs = [line.strip() if request.kind in ('english', 'magazine') else line.rstrip()
                  for line in text.splitlines() if line.strip()]
    if request.kind in MAGAZINE_KINDS:
        layout = layout_magazine(request, paragraphs, face, area,
                                 wrap_words if request.kind == 'magazine' else wrap_cjk)
        # The generated sample is longer than any page on purpose.
        layout.truncated = layout.truncated and text != SAMPLES[request.kind]
        return layout
    if request.kind == 'vertical':
        if request.tiers > 1 or request.title or request.ruby or request.tier_rule or request.touching_rule:
            layout = layout_vertical_page(request, paragraphs, face, area)
        else:
            layout = layout_vertical(request, paragraphs, face, area)
        if request.underline:
            add_underlines(layout, request.underline, max(1.0, round(parse_length(request.rule_width, request.dpi))))
        return layout
    wrap = wrap_words if request.kind == 'english' else wrap_cjk
    layout = layout_horizontal(request, paragraphs, face, area, wrap)
    rule = max(1.0, round(parse_length(request.rule_width, request.dpi)))
    if request.underline:
        add_underlines(layout, request.underline, rule)
    if request.boxed_title and request.title:
        add_title_box(layout, rule)
    return layout


# ---------------------------------------------------------------- raster

def render_glyph(glyph: Glyph) -> tuple:
    """Draws one glyph alone; returns its gray pixels and the page position of their corner."""
    em = glyph.face.em
    pad = math.ceil(em)
    left, top = math.floor(glyph.x) - pad, math.floor(glyph.baseline) - 2 * pad
    canvas = Image.new('L', (4 * pad, 4 * pad), 255)
    ImageDraw.Draw(canvas).text(
        (glyph.x - left, glyph.baseline - top), glyph.char, font=glyph.face.font, fill=0,
        anchor='ls', features=VERTICAL_FORMS if glyph.vertical else NO_LIGATURES)
    return np.asarray(canvas), left, top


def stamp_glyph(page: np.ndarray, glyph: Glyph) -> Box:
    """Darkens the page with the glyph and returns the box of its ink inside the page."""
    pixels, left, top = render_glyph(glyph)
    height, width = page.shape
    x0, y0 = max(left, 0), max(top, 0)
    x1, y1 = min(left + pixels.shape[1], width), min(top + pixels.shape[0], height)
    visible = pixels[y0 - top:y1 - top, x0 - left:x1 - left]
    np.minimum(page[y0:y1, x0:x1], visible, out=page[y0:y1, x0:x1])
    ys, xs = np.nonzero(visible < INK_THRESHOLD)
    if xs.size == 0:
        raise ValueError(f'character U+{ord(glyph.char):04X} leaves no ink on the page')
    return Box(glyph.char, x0 + int(xs.min()), y0 + int(ys.min()), x0 + int(xs.max()),
               y0 + int(ys.max()), glyph.line, glyph.row, glyph.col)


def photo_tone(width: int, height: int, seed: int) -> np.ndarray:
    """A photograph's darkness (0 white .. 1 black): soft blobs over a gradient, seeded."""
    rng = np.random.RandomState(seed + 7)
    ys, xs = np.mgrid[0:height, 0:width].astype(float)
    tone = 0.5 * (xs / max(width - 1, 1)) + 0.25 * (ys / max(height - 1, 1))
    for _ in range(PHOTO_BLOBS):
        cx, cy = rng.uniform(0, width), rng.uniform(0, height)
        radius = rng.uniform(0.1, 0.35) * min(width, height)
        tone += rng.uniform(-0.8, 0.8) * np.exp(-((xs - cx) ** 2 + (ys - cy) ** 2) / (2 * radius ** 2))
    low, high = PHOTO_TONE
    span = max(float(tone.max() - tone.min()), 1e-6)
    return low + (high - low) * (tone - tone.min()) / span


def halftone(tone: np.ndarray, dpi: int) -> np.ndarray:
    """Screens a tone into round dots on a turned grid, as print does: each dot
    covers its cell's share of the tone. True where ink is."""
    cell = dpi / HALFTONE_LPI
    angle = math.radians(SCREEN_ANGLE_DEGREES)
    ys, xs = np.mgrid[0:tone.shape[0], 0:tone.shape[1]].astype(float)
    u = (xs * math.cos(angle) + ys * math.sin(angle)) / cell
    v = (-xs * math.sin(angle) + ys * math.cos(angle)) / cell
    distance = np.hypot(u - np.floor(u) - 0.5, v - np.floor(v) - 0.5)
    return distance < np.sqrt(tone / math.pi)


def draw_pictures(page: np.ndarray, pictures: list, style: str, dpi: int, seed: int) -> None:
    for number, rect in enumerate(pictures):
        top, left = round(rect.top), round(rect.left)
        bottom, right = min(round(rect.bottom), page.shape[0]), min(round(rect.right), page.shape[1])
        tone = photo_tone(right - left, bottom - top, seed + number)
        if style == 'halftone':
            pixels = np.where(halftone(tone, dpi), 0, 255)
        else:
            pixels = np.round(255 * (1.0 - tone))
        page[top:bottom, left:right] = np.minimum(page[top:bottom, left:right], pixels.astype(np.uint8))


def wear_type(page: np.ndarray, strength: float, dpi: int, seed: int) -> np.ndarray:
    """Old print: the edges of strokes break away where a grainy wear pattern is
    high, more of them the stronger the wear, and the paper yellows to a light gray."""
    if not strength:
        return page
    rng = np.random.RandomState(seed + 11)
    grain = Image.fromarray(np.uint8(rng.uniform(0, 255, page.shape)), mode='L')
    wear = np.asarray(grain.filter(ImageFilter.GaussianBlur(WEAR_GRAIN_PX * dpi / 300)), dtype=float)
    wear = (wear - wear.mean()) / max(float(wear.std()), 1e-6)
    # Edge pixels of strokes (ink with paper next to it) are the ones that break.
    ink = page < INK_THRESHOLD
    core = np.asarray(Image.fromarray(np.uint8(ink) * 255, mode='L').filter(ImageFilter.MinFilter(3))) > 0
    broken = ink & ~core & (wear > 1.5 - 2.0 * strength)
    worn = page.copy()
    worn[broken] = 255
    paper = 255 - round(25 * strength)
    return np.minimum(worn, paper).astype(np.uint8)


def draw_rules(page: np.ndarray, rules: list) -> None:
    for rule in rules:
        page[round(rule.top):round(rule.bottom), round(rule.left):round(rule.right)] = 0


def speckle_mask(shape: tuple, density: float, size: int, seed: int) -> np.ndarray:
    """Square black specks covering about `density` of the page, from a seeded generator."""
    mask = np.zeros(shape, dtype=bool)
    count = round(density * shape[0] * shape[1] / (size * size))
    if count == 0:
        return mask
    rng = np.random.RandomState(seed)
    ys = rng.randint(0, shape[0] - size + 1, count)
    xs = rng.randint(0, shape[1] - size + 1, count)
    for dy in range(size):
        for dx in range(size):
            mask[ys + dy, xs + dx] = True
    return mask


def light_unevenly(gray: np.ndarray, strength: float) -> np.ndarray:
    """Dims the page linearly from full light at the top left to 1 - strength at the
    bottom right."""
    height, width = gray.shape
    falloff = (np.arange(height)[:, None] / max(height - 1, 1)
               + np.arange(width)[None, :] / max(width - 1, 1)) / 2
    return np.round(gray * (1.0 - strength * falloff)).astype(np.uint8)


# Uneven ink varies over patches about this size (a few characters at 10.5 pt)
# and, finer, over about a stroke's width, where worn type breaks its strokes.
INK_PATCH_MM = 6.0
INK_GRAIN_MM = 0.25
# Share of the fading that the fine grain carries; the rest is the patches'.
INK_GRAIN_SHARE = 0.5


def spread_strokes(gray: np.ndarray, pixels: float) -> np.ndarray:
    """Old print: ink that spread thickens every stroke and fills the small counters
    (pixels > 0); worn type or too little ink thins strokes until the thin ones break
    (pixels < 0). One pixel a 3x3 minimum (or maximum) filter; a fraction of a pixel
    blends the last step in."""
    steps = abs(pixels)
    step = ImageFilter.MinFilter(3) if pixels > 0 else ImageFilter.MaxFilter(3)
    image = Image.fromarray(gray, mode='L')
    for _ in range(int(steps)):
        image = image.filter(step)
    rest = steps - int(steps)
    if rest:
        image = Image.blend(image, image.filter(step), rest)
    return np.asarray(image)


def smooth_field(shape: tuple, scale_px: float, rng: np.random.RandomState) -> np.ndarray:
    """A random field in 0..1 that varies over about scale_px pixels."""
    coarse = (max(2, math.ceil(shape[0] / scale_px) + 1), max(2, math.ceil(shape[1] / scale_px) + 1))
    values = (rng.random_sample(coarse) * 255).astype(np.uint8)
    field = Image.fromarray(values, mode='L').resize((shape[1], shape[0]), Image.BICUBIC)
    return np.asarray(field, dtype=np.float64) / 255.0


def fade_ink(gray: np.ndarray, strength: float, dpi: int, seed: int) -> np.ndarray:
    """Uneven inking: ink lightens by up to strength (a share of its darkness), over
    patches of a few characters and, finer, along the strokes, where the palest
    places break. Seeded."""
    rng = np.random.RandomState(seed + 1)
    px_per_mm = dpi / 25.4
    patches = smooth_field(gray.shape, INK_PATCH_MM * px_per_mm, rng)
    grain = smooth_field(gray.shape, max(1.0, INK_GRAIN_MM * px_per_mm), rng)
    fade = strength * ((1 - INK_GRAIN_SHARE) * patches + INK_GRAIN_SHARE * grain)
    ink = 255.0 - gray
    return np.clip(np.round(255.0 - ink * (1.0 - np.clip(fade, 0, 1))), 0, 255).astype(np.uint8)


def scan_like(gray: np.ndarray, blur: float, noise: float, jpeg: int, seed: int) -> np.ndarray:
    """What a scanner and its file format do to a page: the optics blur it, the sensor adds
    noise, and the file is JPEG-compressed. Seeded, so the same arguments give the same bytes."""
    if blur:
        gray = np.asarray(Image.fromarray(gray, mode='L').filter(ImageFilter.GaussianBlur(blur)))
    if noise:
        grain = np.random.RandomState(seed).normal(0.0, noise, gray.shape)
        gray = np.clip(np.round(gray + grain), 0, 255).astype(np.uint8)
    if jpeg:
        encoded = io.BytesIO()
        Image.fromarray(gray, mode='L').save(encoded, format='JPEG', quality=jpeg)
        gray = np.asarray(Image.open(io.BytesIO(encoded.getvalue())).convert('L'))
    return gray


# ---------------------------------------------------------------- geometry and camera

def rotate_page(gray: np.ndarray, ink: np.ndarray, boxes: list, degrees: float, fill: int = 255,
                ink_fill: bool = False) -> tuple:
    """Rotates the page counter-clockwise by any angle about its centre onto a canvas that holds
    it all (corners of the fill gray). Character boxes become the bounding boxes of their turned
    corners."""
    height, width = gray.shape
    turned_gray = np.asarray(Image.fromarray(gray, mode='L').rotate(
        degrees, resample=Image.BICUBIC, expand=True, fillcolor=fill))
    turned_ink = np.asarray(Image.fromarray(ink.astype(np.uint8) * 255, mode='L').rotate(
        degrees, resample=Image.NEAREST, expand=True, fillcolor=255 if ink_fill else 0)) > 127
    new_height, new_width = turned_gray.shape
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))

    def place(x: float, y: float) -> tuple:
        dx, dy = x - width / 2, y - height / 2
        return new_width / 2 + dx * c + dy * s, new_height / 2 - dx * s + dy * c

    turned_boxes = []
    for box in boxes:
        corners = [place(x, y) for x in (box.left, box.right + 1) for y in (box.top, box.bottom + 1)]
        xs, ys = [p[0] for p in corners], [p[1] for p in corners]
        turned_boxes.append(box._replace(left=math.floor(min(xs)), top=math.floor(min(ys)),
                                         right=math.ceil(max(xs)) - 1, bottom=math.ceil(max(ys)) - 1))
    return turned_gray, turned_ink, turned_boxes


def turn_page(gray: np.ndarray, ink: np.ndarray, boxes: list, degrees: int) -> tuple:
    """Turns the page counter-clockwise by a multiple of 90 degrees, exactly."""
    quarters = degrees // 90 % 4
    height, width = gray.shape

    def moved(box: Box) -> Box:
        l, t, r, b = box.left, box.top, box.right, box.bottom
        if quarters == 1:
            l, t, r, b = t, width - 1 - r, b, width - 1 - l
        elif quarters == 2:
            l, t, r, b = width - 1 - r, height - 1 - b, width - 1 - l, height - 1 - t
        elif quarters == 3:
            l, t, r, b = height - 1 - b, l, height - 1 - t, r
        return box._replace(left=l, top=t, right=r, bottom=b)

    return (np.ascontiguousarray(np.rot90(gray, quarters)), np.ascontiguousarray(np.rot90(ink, quarters)),
            [moved(box) for box in boxes])


# Sub-pixel steps a blur kernel is drawn with.
KERNEL_SUPERSAMPLING = 8


def shake_kernel(length: float, degrees: float) -> np.ndarray:
    """A straight motion of `length` pixels in the direction `degrees` (counter-clockwise
    from the x axis), spread evenly along the path."""
    radius = int(math.ceil(length / 2)) + 1
    kernel = np.zeros((2 * radius + 1, 2 * radius + 1))
    steps = max(2, int(length * KERNEL_SUPERSAMPLING))
    c, s = math.cos(math.radians(degrees)), -math.sin(math.radians(degrees))
    for i in range(steps):
        t = (i / (steps - 1) - 0.5) * length
        x, y = radius + t * c, radius + t * s
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        for (xx, yy, w) in ((x0, y0, (1 - fx) * (1 - fy)), (x0 + 1, y0, fx * (1 - fy)),
                            (x0, y0 + 1, (1 - fx) * fy), (x0 + 1, y0 + 1, fx * fy)):
            kernel[yy, xx] += w
    return kernel / kernel.sum()


def defocus_kernel(radius: float) -> np.ndarray:
    """A uniform disk of the given radius (pixels), its rim anti-aliased."""
    size = int(math.ceil(radius)) + 1
    n = KERNEL_SUPERSAMPLING
    offsets = (np.arange(n) + 0.5) / n - 0.5
    kernel = np.zeros((2 * size + 1, 2 * size + 1))
    for y in range(-size, size + 1):
        for x in range(-size, size + 1):
            sx = x + offsets[None, :]
            sy = y + offsets[:, None]
            kernel[y + size, x + size] = np.mean(sx * sx + sy * sy <= radius * radius)
    return kernel / kernel.sum()


def convolve(gray: np.ndarray, kernel: np.ndarray) -> np.ndarray:
    """The page blurred by the kernel (FFT, edges continued by reflection)."""
    pad = kernel.shape[0] // 2
    padded = np.pad(gray.astype(np.float64), pad, mode='reflect')
    shape = [n + kernel.shape[0] - 1 for n in padded.shape]
    spectrum = np.fft.rfft2(padded, shape) * np.fft.rfft2(kernel, shape)
    blurred = np.fft.irfft2(spectrum, shape)
    blurred = blurred[2 * pad:2 * pad + gray.shape[0], 2 * pad:2 * pad + gray.shape[1]]
    return np.clip(np.round(blurred), 0, 255).astype(np.uint8)


def camera_blur(gray: np.ndarray, shake: float, shake_angle: float, defocus: float) -> np.ndarray:
    """What a hand-held camera does to the page: it moves while the shutter is open, and the
    lens may not be focused on the paper."""
    if shake:
        gray = convolve(gray, shake_kernel(shake, shake_angle))
    if defocus:
        gray = convolve(gray, defocus_kernel(defocus))
    return gray


# The photograph of a page (--perspective, --barrel) shows this much more than the page
# each way, the page lying on a desk of this gray level.
CAMERA_FRAME = 1.2
DESK_TONE = 70
# Rows of the photograph computed at once (bounds the memory of the float arrays).
CAMERA_CHUNK_ROWS = 256
# Newton steps that invert the lens model.
LENS_STEPS = 8


def homography(source: list, target: list) -> np.ndarray:
    """The 3x3 projective map taking the four source points onto the four target points."""
    rows, rhs = [], []
    for (x, y), (u, v) in zip(source, target):
        rows.append([x, y, 1, 0, 0, 0, -u * x, -u * y])
        rows.append([0, 0, 0, x, y, 1, -v * x, -v * y])
        rhs += [u, v]
    h = np.linalg.solve(np.array(rows, dtype=np.float64), np.array(rhs, dtype=np.float64))
    return np.append(h, 1.0).reshape(3, 3)


def lens_distort(x: np.ndarray, y: np.ndarray, centre: tuple, half_diagonal: float, k: float) -> tuple:
    """Where the lens shows an undistorted point: its normalised radius r becomes r (1 + k r^2)."""
    dx, dy = (x - centre[0]) / half_diagonal, (y - centre[1]) / half_diagonal
    f = 1.0 + k * (dx * dx + dy * dy)
    return centre[0] + dx * f * half_diagonal, centre[1] + dy * f * half_diagonal


def lens_undistort(x: np.ndarray, y: np.ndarray, centre: tuple, half_diagonal: float, k: float) -> tuple:
    dx, dy = (x - centre[0]) / half_diagonal, (y - centre[1]) / half_diagonal
    seen = np.hypot(dx, dy)
    r = seen.copy()
    for _ in range(LENS_STEPS):
        r = r - (r * (1.0 + k * r * r) - seen) / (1.0 + 3.0 * k * r * r)
    f = np.where(seen > 0, r / np.maximum(seen, 1e-12), 1.0)
    return centre[0] + dx * f * half_diagonal, centre[1] + dy * f * half_diagonal


def camera_view(gray: np.ndarray, ink: np.ndarray, boxes: list, corners: tuple, barrel: float) -> tuple:
    """The page photographed on a desk: seen in perspective (its corners land where `corners`
    says, as fractions of the photograph) through a lens with radial distortion `barrel` about
    the photograph's centre. Returns the photograph, its ink, the boxes (bounds of their
    corners as seen) and the page's corners as seen."""
    height, width = gray.shape
    out_w, out_h = round(width * CAMERA_FRAME), round(height * CAMERA_FRAME)
    page = [(0, 0), (width, 0), (width, height), (0, height)]
    seen = [(corners[2 * i] * out_w, corners[2 * i + 1] * out_h) for i in range(4)]
    forward = homography(page, seen)
    backward = np.linalg.inv(forward)
    centre, half_diagonal = (out_w / 2, out_h / 2), math.hypot(out_w, out_h) / 2

    def to_photo(x: float, y: float) -> tuple:
        p = forward @ np.array([x, y, 1.0])
        px, py = lens_distort(np.array(p[0] / p[2]), np.array(p[1] / p[2]), centre, half_diagonal, barrel)
        return float(px), float(py)

    photo = np.empty((out_h, out_w), dtype=np.uint8)
    photo_ink = np.empty((out_h, out_w), dtype=bool)
    xs = np.arange(out_w) + 0.5
    for top in range(0, out_h, CAMERA_CHUNK_ROWS):
        ys = np.arange(top, min(out_h, top + CAMERA_CHUNK_ROWS)) + 0.5
        gx, gy = np.meshgrid(xs, ys)
        ux, uy = lens_undistort(gx, gy, centre, half_diagonal, barrel)
        w = backward[2, 0] * ux + backward[2, 1] * uy + backward[2, 2]
        sx = (backward[0, 0] * ux + backward[0, 1] * uy + backward[0, 2]) / w - 0.5
        sy = (backward[1, 0] * ux + backward[1, 1] * uy + backward[1, 2]) / w - 0.5
        on_page = (sx > -0.5) & (sy > -0.5) & (sx < width - 0.5) & (sy < height - 0.5)
        x0 = np.clip(np.floor(sx).astype(np.int64), 0, width - 1)
        y0 = np.clip(np.floor(sy).astype(np.int64), 0, height - 1)
        x1, y1 = np.minimum(x0 + 1, width - 1), np.minimum(y0 + 1, height - 1)
        fx, fy = np.clip(sx - x0, 0, 1), np.clip(sy - y0, 0, 1)
        g = gray.astype(np.float64)
        value = ((g[y0, x0] * (1 - fx) + g[y0, x1] * fx) * (1 - fy) + (g[y1, x0] * (1 - fx) + g[y1, x1] * fx) * fy)
        rows = slice(top, top + len(ys))
        photo[rows] = np.where(on_page, np.round(value), DESK_TONE).astype(np.uint8)
        nearest_x = np.clip(np.round(sx).astype(np.int64), 0, width - 1)
        nearest_y = np.clip(np.round(sy).astype(np.int64), 0, height - 1)
        photo_ink[rows] = on_page & ink[nearest_y, nearest_x]

    moved = []
    for box in boxes:
        points = [to_photo(x, y) for x in (box.left, box.right + 1) for y in (box.top, box.bottom + 1)]
        moved.append(box._replace(left=math.floor(min(p[0] for p in points)), top=math.floor(min(p[1] for p in points)),
                                  right=math.ceil(max(p[0] for p in points)) - 1,
                                  bottom=math.ceil(max(p[1] for p in points)) - 1))
    return photo, photo_ink, moved, [to_photo(x, y) for x, y in page]


def write_corners(corners: list, path: str) -> None:
    with open(path, 'w', encoding='utf-8', newline='\n') as out:
        out.write('corner\tx\ty\n')
        for name, (x, y) in zip(('top-left', 'top-right', 'bottom-right', 'bottom-left'), corners):
            out.write(f'{name}\t{x:.2f}\t{y:.2f}\n')


# ---------------------------------------------------------------- book spreads

# Kinds that can be set as a book spread: two facing pages of running text.
SPREAD_KINDS = ('horizontal', 'vertical', 'english')
# The built-in sample is repeated this often so that both pages are full.
SPREAD_TEXT_REPEATS = 12
# The scanner bed round the book: at the sides as a fraction of one page's width,
# above and below as a fraction of its height.
BED_MARGIN_SIDE = 0.12
BED_MARGIN_TOP = 0.08
# Gray levels drawn from these ranges by seed: the bed is lighter than the aged paper.
BED_TONE = (238, 255)
PAPER_TONE = (196, 248)
# Each page lies skewed by up to this many degrees, either way.
SPREAD_SKEW_DEGREES = 0.6
# The stacked edges of the other leaves past a page's outer side and bottom: their
# width as a fraction of the page width, and their darkest gray level.
PAGE_STACK_WIDTH = (0.008, 0.03)
PAGE_STACK_TONE = (50, 120)
# Shadow inside the outer side and along the fold: the darkening at the edge (fraction
# of the light) and the width over which it fades (fraction of the page width).
OUTER_SHADOW_DEPTH = (0.1, 0.35)
OUTER_SHADOW_REACH = (0.01, 0.03)
FOLD_SHADOW_DEPTH = (0.4, 0.75)
FOLD_SHADOW_REACH = (0.02, 0.06)
# The fold itself: a dark band between the pages, width as a fraction of the page width.
FOLD_WIDTH = (0.006, 0.02)
FOLD_TONE = (10, 60)
# A deep fold (--deep-fold): a wider band and a shadow that darkens the paper nearly to
# black and reaches further into the page.
DEEP_FOLD_WIDTH = (0.02, 0.05)
DEEP_FOLD_SHADOW_DEPTH = (0.8, 0.95)
DEEP_FOLD_SHADOW_REACH = (0.05, 0.12)
# A dark bed (--dark-bed) round the book, as microfilm scans show it.
DARK_BED_TONE = (10, 60)
# Separate sheet edges (--sheets N): each sheet's edge is a dark line this share of the
# sheet pitch wide with the lit paper edge between; the sheets' ends stagger by up to
# this share of the stack's width along the side.
SHEET_PITCH_PX = (3.0, 7.0)
SHEET_LINE_SHARE = 0.4
SHEET_END_STAGGER = 2.0
# Black clips holding the book open over the fold: width as a fraction of the page width,
# and how far past the page's top or bottom edge into the page, as a fraction of its height.
CLIP_WIDTH = (0.015, 0.03)
CLIP_OVERLAP = (0.0, 0.03)
# The page number stands in the top margin's outer corner, this far down the margin.
PAGE_NUMBER_DROP = 0.55


class SpreadPage(NamedTuple):
    """One page of a spread, skewed, before it is laid on the bed."""
    shade: np.ndarray      # 0..1, how much light the ink lets through
    paper: np.ndarray      # True where the page is
    boxes: list
    lines: list            # text of the page's lines
    directions: list       # 'h' or 'v' per line


def spread_page(request: PageRequest, paragraphs: list, number: int, outer_left: bool,
                skew: float) -> SpreadPage:
    """Sets one page of running text with its page number in the outer top corner."""
    width, height = page_pixels(request.page, request.dpi)
    margin = parse_length(request.margin, request.dpi)
    area = Rect(margin, margin, width - margin, height - margin)
    layout = build_layout(request, '\n'.join(paragraphs), area)
    face = Face(request.font, request.size_pt * request.dpi / 72.0)
    label = str(number)
    left = area.left if outer_left else area.right - face.width(label)
    baseline = margin * PAGE_NUMBER_DROP + EM_BOX_ASCENT * face.em / 2
    layout.add_line(label, line_glyphs(label, face, left, baseline, len(layout.lines)))
    directions = ['v' if request.kind == 'vertical' else 'h'] * (len(layout.lines) - 1) + ['h']

    gray = np.full((height, width), 255, dtype=np.uint8)
    boxes = [stamp_glyph(gray, glyph) for glyph in layout.glyphs]
    draw_rules(gray, layout.rules)
    paper = np.ones((height, width), dtype=bool)
    gray, paper, boxes = rotate_page(gray, paper, boxes, skew)
    return SpreadPage(gray / 255.0, paper, boxes, layout.lines, directions)


def spread_paragraphs(request: PageRequest) -> list:
    paragraphs = [line for line in request.text.splitlines() if line.strip()]
    return paragraphs * (SPREAD_TEXT_REPEATS if request.text == SAMPLES[request.kind] else 1)


def fade(distance: np.ndarray, depth: float, reach: float) -> np.ndarray:
    """Light left by a shadow falling off exponentially with the distance from an edge."""
    return 1.0 - depth * np.exp(-np.maximum(distance, 0.0) / max(reach, 1.0))


def draw_sheet_edges(canvas: np.ndarray, rng: np.random.RandomState, sheets: int, pitch: float,
                     line_tone: float, paper_tone: float, outer_x: int, outer_left: bool, top: int,
                     bottom: int, left: int, right: int) -> np.ndarray:
    """The edges of the other leaves as separate sheets past the page's outer side (stepping
    outwards) and below its bottom (stepping down): each a dark line with the lit edge of the
    paper beside it; each sheet ends a little higher or lower than the next along the side."""
    height, width = canvas.shape
    xs = np.arange(width)[None, :].astype(np.float64)
    ys = np.arange(height)[:, None].astype(np.float64)
    line = max(1.0, SHEET_LINE_SHARE * pitch)
    stagger = SHEET_END_STAGGER * pitch
    # Outermost sheet first, so that the inner ones lie over it.
    for sheet in range(sheets, 0, -1):
        reach = sheet * pitch
        sheet_top = top - rng.uniform(0, stagger) + reach / 3
        sheet_bottom = bottom + reach
        edge_x = outer_x - reach if outer_left else outer_x + reach
        x0, x1 = (edge_x, outer_x) if outer_left else (outer_x, edge_x)
        beside = (ys >= sheet_top) & (ys <= sheet_bottom) & (xs >= x0) & (xs < x1)
        below = (ys > bottom) & (ys <= sheet_bottom) & (xs >= left) & (xs < right)
        tone = line_tone + rng.uniform(0, 40)
        canvas = np.where(beside | below, paper_tone * rng.uniform(0.75, 0.95), canvas)
        stroke_x = (np.abs(xs - (edge_x + (line / 2 if outer_left else -line / 2))) <= line / 2)
        stroke_y = np.abs(ys - (sheet_bottom - line / 2)) <= line / 2
        edge = (beside & stroke_x) | ((beside | below) & stroke_y & (xs >= min(x0, left)) & (xs < max(x1, right)))
        canvas = np.where(edge, np.minimum(canvas, tone), canvas)
    return canvas


def render_spread(request: PageRequest, out_dir: str, name: str) -> RenderedPage:
    """Two facing pages on a scanner bed: gray paper, the stacked leaves' dark edges and a
    shadow at the outer sides, the fold as a dark band with its shadow, optionally black
    clips over the fold, a page number in each outer corner and a little skew per page."""
    rng = np.random.RandomState(request.seed)
    pick = lambda bounds: float(rng.uniform(*bounds))
    page_width, page_height = page_pixels(request.page, request.dpi)
    side, top = round(BED_MARGIN_SIDE * page_width), round(BED_MARGIN_TOP * page_height)
    width, height = 2 * (page_width + side), page_height + 2 * top
    fold_x = side + page_width
    bed_tone = pick(DARK_BED_TONE if request.dark_bed else BED_TONE)
    canvas = np.full((height, width), bed_tone)

    paragraphs = spread_paragraphs(request)
    # The right page starts at another paragraph of the repeated sample.
    second_start = 1 + int(rng.randint(0, max(len(paragraphs) - 1, 1))) if len(paragraphs) > 1 else 0
    first_number = 2 * int(rng.randint(2, 150))
    pages = []
    for index, outer_left in enumerate((True, False)):
        page_paragraphs = paragraphs if index == 0 else paragraphs[second_start:] + paragraphs[:second_start]
        pages.append(spread_page(request, page_paragraphs, first_number + index, outer_left,
                                 rng.uniform(-SPREAD_SKEW_DEGREES, SPREAD_SKEW_DEGREES)))

    xs = np.arange(width)[None, :].astype(np.float64)
    ys = np.arange(height)[:, None].astype(np.float64)
    paper_tone = pick(PAPER_TONE)
    outer_depth, outer_reach = pick(OUTER_SHADOW_DEPTH), pick(OUTER_SHADOW_REACH) * page_width
    fold_depth = pick(DEEP_FOLD_SHADOW_DEPTH if request.deep_fold else FOLD_SHADOW_DEPTH)
    fold_reach = pick(DEEP_FOLD_SHADOW_REACH if request.deep_fold else FOLD_SHADOW_REACH) * page_width
    stack_width = pick(PAGE_STACK_WIDTH) * page_width
    if request.sheets:
        sheet_pitch = pick(SHEET_PITCH_PX) * request.dpi / 300.0
        stack_width = request.sheets * sheet_pitch
    stack_tone = pick(PAGE_STACK_TONE)
    placed = []
    for index, page in enumerate(pages):
        page_h, page_w = page.shade.shape
        x0 = round(side + page_width / 2 + index * page_width - page_w / 2)
        y0 = round(top + page_height / 2 - page_h / 2)
        outer_x = side if index == 0 else side + 2 * page_width
        # The stacked leaves stand out past the outer side and the bottom, streaked.
        stack_left = outer_x - stack_width if index == 0 else outer_x
        beside = ((ys >= top - stack_width / 3) & (ys <= top + page_height + stack_width)
                  & (xs >= stack_left) & (xs < stack_left + stack_width))
        below = ((ys > top + page_height) & (ys <= top + page_height + stack_width / 2)
                 & (xs >= min(outer_x, fold_x)) & (xs < max(outer_x, fold_x)))
        # The leaves' edges run along the side: streaks vary across it, not along it.
        if request.sheets:
            canvas = draw_sheet_edges(canvas, rng, request.sheets, sheet_pitch, stack_tone, paper_tone,
                                      outer_x, index == 0, top, top + page_height, min(outer_x, fold_x),
                                      max(outer_x, fold_x))
        else:
            streaks = stack_tone + rng.uniform(0, 50, width)[None, :]
            canvas = np.where(beside | below, np.minimum(canvas, streaks), canvas)
        light = (fade(np.abs(xs - outer_x), outer_depth, outer_reach)
                 * fade(np.abs(xs - fold_x), fold_depth, fold_reach))
        region = canvas[y0:y0 + page_h, x0:x0 + page_w]
        lit = paper_tone * light[:, x0:x0 + page_w] * page.shade
        region[page.paper] = lit[page.paper]
        placed.append(page._replace(boxes=[
            b._replace(left=b.left + x0, right=b.right + x0, top=b.top + y0, bottom=b.bottom + y0)
            for b in page.boxes]))

    # The fold between the pages, and the clips over it.
    fold_half = pick(DEEP_FOLD_WIDTH if request.deep_fold else FOLD_WIDTH) * page_width / 2
    in_fold = (np.abs(xs - fold_x) <= fold_half) & (ys >= top) & (ys < top + page_height)
    canvas = np.where(in_fold, np.minimum(canvas, pick(FOLD_TONE)), canvas)
    if request.fold_clips:
        clip_half = pick(CLIP_WIDTH) * page_width / 2
        overlap = pick(CLIP_OVERLAP) * page_height
        clipped = (np.abs(xs - fold_x) <= clip_half) & ((ys < top + overlap)
                                                       | (ys >= top + page_height - overlap))
        canvas = np.where(clipped, 0.0, canvas)

    boxes, directions, lines = [], [], []
    for index in ((1, 0) if request.kind == 'vertical' else (0, 1)):
        page = placed[index]
        offset = len(lines)
        lines += page.lines
        directions += page.directions
        for box in page.boxes:
            boxes.append(box._replace(line=box.line + offset if box.line >= 0 else -1))

    gray = np.clip(np.round(canvas), 0, 255).astype(np.uint8)
    if request.rotate:
        # The book laid on the bed at a slant: the corners are bed.
        gray, _, boxes = rotate_page(gray, gray < INK_THRESHOLD, boxes, request.rotate, fill=round(bed_tone))
    truth = []
    for line_index, direction in enumerate(directions):
        own = [b for b in boxes if b.line == line_index]
        if own:
            truth.append(TextLineTruth(direction, min(b.left for b in own), min(b.top for b in own),
                                       max(b.right for b in own), max(b.bottom for b in own)))
    rendered = write_page(request, out_dir, name, gray, gray < INK_THRESHOLD, lines, boxes)
    write_rule_truth([], os.path.join(out_dir, name + '.lines.tsv'))
    write_text_lines(truth, os.path.join(out_dir, name + '.textlines.tsv'))
    return rendered


# ---------------------------------------------------------------- output

def write_images(gray: np.ndarray, ink: np.ndarray, dpi: int, tiff: str, png: str) -> None:
    Image.fromarray(~ink).save(tiff, compression='group4', dpi=(dpi, dpi))
    Image.fromarray(gray, mode='L').save(png, dpi=(dpi, dpi))


def write_text(lines: list, path: str) -> None:
    with open(path, 'w', encoding='utf-8', newline='\n') as out:
        out.write(''.join(line + '\n' for line in lines))


def write_boxes(boxes: list, path: str) -> None:
    with open(path, 'w', encoding='utf-8', newline='\n') as out:
        out.write('\t'.join(Box._fields) + '\n')
        for box in boxes:
            out.write('\t'.join(str(value) for value in box) + '\n')


def write_text_lines(lines: list, path: str) -> None:
    with open(path, 'w', encoding='utf-8', newline='\n') as out:
        out.write('\t'.join(TextLineTruth._fields) + '\n')
        for line in lines:
            out.write('\t'.join(str(value) for value in line) + '\n')


def write_rule_truth(rules: list, path: str) -> None:
    with open(path, 'w', encoding='utf-8', newline='\n') as out:
        out.write('\t'.join(RuleTruth._fields) + '\n')
        for rule in rules:
            out.write('\t'.join(str(value) for value in rule) + '\n')


def write_page(request: PageRequest, out_dir: str, name: str, gray: np.ndarray, ink: np.ndarray, lines: list,
               boxes: list) -> RenderedPage:
    """Gives the PNG the camera's and the scanner's look that was asked for, then writes the
    four files of the page; returns their paths."""
    # The print itself first, then the camera and the scanner.
    if request.strokes:
        gray = spread_strokes(gray, request.strokes)
    if request.ink_fade:
        gray = fade_ink(gray, request.ink_fade, request.dpi, request.seed)
    gray = camera_blur(gray, request.shake, request.shake_angle, request.defocus)
    if request.lighting:
        gray = light_unevenly(gray, request.lighting)
    gray = scan_like(gray, request.blur, request.noise, request.jpeg, request.seed)
    os.makedirs(out_dir, exist_ok=True)
    page = RenderedPage(*(os.path.join(out_dir, name + suffix)
                          for suffix in ('.tif', '.png', '.txt', '.boxes.tsv')))
    write_images(gray, ink, request.dpi, page.tiff, page.png)
    write_text(lines, page.text)
    write_boxes(boxes, page.boxes)
    return page


def resolved(request: PageRequest) -> PageRequest:
    """Fills in the kind's sample text and font, and checks the choices."""
    if request.kind not in KINDS:
        raise ValueError(f'kind {request.kind!r} is not one of {", ".join(KINDS)}')
    font = request.font or ('noto-serif' if request.kind in ('english', 'magazine') else 'mincho')
    if font not in FONTS:
        raise ValueError(f'font {font!r} is not one of {", ".join(FONTS)}')
    if request.columns < 1 or request.size_pt <= 0 or request.dpi <= 0:
        raise ValueError('columns, size and dpi must be positive')
    if request.tiers < 1:
        raise ValueError('tiers must be positive')
    if not 0 <= request.spanning <= request.columns or (request.spanning and request.kind not in ('horizontal', 'english')):
        raise ValueError('spanning takes 1 to the number of columns, on horizontal and english pages')
    if not (0 <= request.speckle <= 1 and 0 <= request.lighting <= 1):
        raise ValueError('speckle and lighting are fractions between 0 and 1')
    if request.blur < 0 or request.noise < 0 or not 0 <= request.jpeg <= 95:
        raise ValueError('blur and noise must not be negative, jpeg quality lies in 1..95')
    if not 0 <= request.ink_fade <= 1:
        raise ValueError('ink fade is a fraction between 0 and 1')
    if request.inner_rules not in RULE_STYLES or request.frame not in RULE_STYLES or request.frame in ('dotted', 'dashed'):
        raise ValueError(f'rule styles are {", ".join(RULE_STYLES)}; a frame is neither dotted nor dashed')
    if request.underline < 0:
        raise ValueError('underline takes the step between underlined lines, 1 or more')
    if request.black_corners and not request.rotate:
        raise ValueError('black corners go with a rotation')
    if request.turn % 90 != 0:
        raise ValueError('turn is a multiple of 90 degrees')
    if request.shake < 0 or request.defocus < 0:
        raise ValueError('shake and defocus must not be negative')
    if request.perspective is not None and len(request.perspective) != 8:
        raise ValueError('perspective takes eight fractions: x and y of the four corners')
    if (request.perspective is not None or request.barrel) and request.spread:
        raise ValueError('a spread is scanned, not photographed')
    if request.spread and (request.kind not in SPREAD_KINDS or request.turn % 360):
        raise ValueError(f'spreads are of {", ".join(SPREAD_KINDS)} pages, not turned')
    if (request.fold_clips or request.sheets or request.dark_bed or request.deep_fold) and not request.spread:
        raise ValueError('fold clips, sheets, a dark bed and a deep fold go with a spread')
    if request.sheets < 0:
        raise ValueError('sheets must not be negative')
    if request.picture not in ('halftone', 'gray') or not 0 <= request.worn <= 1:
        raise ValueError('the picture is halftone or gray; wear is a fraction between 0 and 1')
    text = SAMPLES[request.kind] if request.text is None else request.text
    return dataclasses.replace(request, font=font, text=text)


def render_page(out_dir: str, name: str, **settings) -> RenderedPage:
    """Renders one page from PageRequest settings into out_dir; returns the four paths."""
    request = resolved(PageRequest(**settings))
    if request.spread:
        return render_spread(request, out_dir, name)
    width, height = page_pixels(request.page, request.dpi)
    margin = parse_length(request.margin, request.dpi)
    layout = build_layout(request, request.text, Rect(margin, margin, width - margin, height - margin))
    if layout.truncated:
        print(f'render_pages: {name}: the text did not fit; the rest was left out', file=sys.stderr)

    gray = np.full((height, width), 255, dtype=np.uint8)
    boxes = [stamp_glyph(gray, glyph) for glyph in layout.glyphs]
    draw_rules(gray, layout.rules)
    draw_pictures(gray, layout.pictures, request.picture, request.dpi, request.seed)
    gray = wear_type(gray, request.worn, request.dpi, request.seed)
    specks = speckle_mask(gray.shape, request.speckle,
                          max(1, round(parse_length(request.speckle_size, request.dpi))), request.seed)
    gray[specks] = 0
    ink = gray < INK_THRESHOLD
    if request.rotate:
        gray, ink, boxes = rotate_page(gray, ink, boxes, request.rotate, fill=0 if request.black_corners else 255,
                                       ink_fill=request.black_corners)
    if request.turn % 360:
        gray, ink, boxes = turn_page(gray, ink, boxes, request.turn)
    photographed = request.perspective is not None or request.barrel
    if photographed:
        # Without a perspective the page lies square in the middle of the photograph.
        edge = (1 - 1 / CAMERA_FRAME) / 2
        corners = request.perspective or (edge, edge, 1 - edge, edge, 1 - edge, 1 - edge, edge, 1 - edge)
        gray, ink, boxes, seen = camera_view(gray, ink, boxes, corners, request.barrel)
    page = write_page(request, out_dir, name, gray, ink, layout.lines, boxes)
    if photographed:
        write_corners(seen, os.path.join(out_dir, name + '.corners.tsv'))
    # The drawn lines' positions are those of the upright page: a rotated,
    # turned or photographed page lists none rather than wrong ones.
    moved = request.rotate or request.turn % 360 or photographed
    write_rule_truth([] if moved else layout.truth, os.path.join(out_dir, name + '.lines.tsv'))
    return page


# ---------------------------------------------------------------- command line

def parse_arguments(argv: list) -> argparse.Namespace:
    defaults = PageRequest()
    parser = argparse.ArgumentParser(
        description='Render a test page (1-bit G4 TIFF, 8-bit PNG) with its text and '
                    'character boxes. Lengths take a unit: mm, pt, in or px.')
    parser.add_argument('--kind', choices=KINDS, default=defaults.kind)
    parser.add_argument('--text', metavar='FILE',
                        help='UTF-8 text: one paragraph a line; for tables one row a line, '
                             'cells split by tabs (vertical tables: one column a line, from the '
                             'right, a cell\'s text broken into columns at "/") (default: a built-in sample)')
    parser.add_argument('--font', choices=list(FONTS),
                        help='default: noto-serif for english, mincho otherwise')
    parser.add_argument('--size', type=float, default=defaults.size_pt, metavar='PT')
    parser.add_argument('--dpi', type=int, default=defaults.dpi)
    parser.add_argument('--page', default=defaults.page, help='a4, a5 or WIDTHxHEIGHT in pixels')
    parser.add_argument('--margin', default=defaults.margin, metavar='LENGTH')
    parser.add_argument('--columns', type=int, default=defaults.columns,
                        help='text columns of horizontal and columns-table pages')
    parser.add_argument('--title', action='store_true',
                        help='set the first paragraph as a larger title over all columns')
    parser.add_argument('--spanning', type=int, default=defaults.spanning, metavar='N',
                        help='horizontal and english pages: the first body paragraph across the first N columns, '
                             'those columns starting under it')
    parser.add_argument('--line-spacing', type=float, default=defaults.line_spacing,
                        metavar='EM', help='line pitch in em')
    parser.add_argument('--rule-width', default=defaults.rule_width, metavar='LENGTH',
                        help='table rule thickness')
    parser.add_argument('--speckle', type=float, default=defaults.speckle, metavar='DENSITY',
                        help='fraction of the page covered by black specks')
    parser.add_argument('--speckle-size', default=defaults.speckle_size, metavar='LENGTH')
    parser.add_argument('--seed', type=int, default=defaults.seed, help='seed of the specks and the noise')
    parser.add_argument('--lighting', type=float, default=defaults.lighting, metavar='STRENGTH',
                        help='darken the PNG towards the bottom right by this fraction')
    parser.add_argument('--blur', type=float, default=defaults.blur, metavar='SIGMA',
                        help='blur the PNG as a scanner\'s optics do (Gaussian, sigma in pixels)')
    parser.add_argument('--noise', type=float, default=defaults.noise, metavar='SIGMA',
                        help='add sensor noise to the PNG (Gaussian, sigma in gray levels)')
    parser.add_argument('--jpeg', type=int, default=defaults.jpeg, metavar='QUALITY',
                        help='pass the PNG through JPEG compression at this quality (1..95)')
    parser.add_argument('--strokes', type=float, default=defaults.strokes, metavar='PX',
                        help='old print in the PNG: thicken strokes by PX pixels (ink filling the '
                             'counters), or thin them where PX is negative (strokes breaking)')
    parser.add_argument('--ink-fade', type=float, default=defaults.ink_fade, metavar='STRENGTH',
                        help='uneven ink in the PNG: ink lightens by up to this share, in patches and '
                             'along the strokes (seeded by --seed)')
    parser.add_argument('--inner-rules', choices=RULE_STYLES, default=defaults.inner_rules,
                        help='ruled tables: style of the lines between cells')
    parser.add_argument('--frame', choices=[s for s in RULE_STYLES if s not in ('dotted', 'dashed')],
                        default=defaults.frame, help='ruled tables: style of the outer frame')
    parser.add_argument('--span-every', type=int, default=defaults.span_every, metavar='N',
                        help='ruled tables: the first two cells of every N-th row are one cell')
    parser.add_argument('--stacked-first-column', action='store_true',
                        help='ruled tables: each row\'s first cell as vertical text in a column one character wide')
    parser.add_argument('--touch', action='store_true',
                        help='ruled tables: every row\'s bottom line runs through its text\'s lowest ink')
    parser.add_argument('--underline', type=int, default=defaults.underline, metavar='N',
                        help='underline every N-th text line (on vertical pages: a line down the right side '
                             'of every N-th column)')
    parser.add_argument('--text-frame', action='store_true',
                        help='vertical and horizontal pages: a frame of the --frame style round the text')
    parser.add_argument('--boxed-title', action='store_true',
                        help='horizontal pages with --title: a frame round the title')
    parser.add_argument('--tiers', type=int, default=defaults.tiers,
                        help='vertical pages: tiers of columns, top to bottom')
    parser.add_argument('--ruby', action='store_true',
                        help='vertical pages: small kana readings beside some words (not in the text)')
    parser.add_argument('--tier-rule', action='store_true',
                        help='vertical pages: a horizontal rule in the white between tiers')
    parser.add_argument('--touching-rule', action='store_true',
                        help='vertical pages: a vertical rule touching the characters of the first column')
    parser.add_argument('--black-corners', action='store_true',
                        help='with --rotate: the corners the turn opens are black, as a scanner lid left open')
    parser.add_argument('--rotate', type=float, default=defaults.rotate, metavar='DEGREES',
                        help='rotate the page counter-clockwise by any angle (the canvas grows; '
                             'character boxes become the bounds of their turned corners)')
    parser.add_argument('--turn', type=int, choices=(0, 90, 180, 270), default=defaults.turn,
                        help='turn the page counter-clockwise by quarter turns, exactly')
    parser.add_argument('--shake', type=float, default=defaults.shake, metavar='PX',
                        help='camera shake of the PNG: a straight motion this many pixels long')
    parser.add_argument('--shake-angle', type=float, default=defaults.shake_angle, metavar='DEGREES',
                        help='direction of the shake, counter-clockwise from the x axis')
    parser.add_argument('--defocus', type=float, default=defaults.defocus, metavar='PX',
                        help='defocus of the PNG: radius of the blur disk in pixels')
    parser.add_argument('--perspective', metavar='X0,Y0,...,X3,Y3',
                        type=lambda text: tuple(float(v) for v in text.split(',')),
                        help='photograph the page on a desk: where its top-left, top-right, bottom-right and '
                             'bottom-left corners land, as fractions of the photograph (1.2 times the page each '
                             'way); the corners as seen go to NAME.corners.tsv')
    parser.add_argument('--barrel', type=float, default=0.0, metavar='K',
                        help='photograph through a lens with this radial distortion: a point at the normalised '
                             'radius r (over the half diagonal) is seen at r (1 + K r^2); negative is barrel')
    parser.add_argument('--spread', action='store_true',
                        help='horizontal, vertical and english pages: two facing pages of a book on a '
                             'scanner bed, with dark page edges, the fold and a page number on each; '
                             'the text lines\' boxes go to NAME.textlines.tsv')
    parser.add_argument('--fold-clips', action='store_true',
                        help='spreads: black clips over the fold at the top and bottom')
    parser.add_argument('--sheets', type=int, default=defaults.sheets, metavar='N',
                        help='spreads: the edges of the other leaves as N separate sheets, each a dark '
                             'line past the outer side and the bottom (default: one streaked band)')
    parser.add_argument('--dark-bed', action='store_true',
                        help='spreads: a dark bed round the book, as on a scan from film')
    parser.add_argument('--deep-fold', action='store_true',
                        help='spreads: a wider fold whose shadow darkens the paper nearly to black')
    parser.add_argument('--picture', choices=('halftone', 'gray'), default=defaults.picture,
                        help='magazine pages: the photograph screened into dots or smoothly gray')
    parser.add_argument('--worn', type=float, default=defaults.worn, metavar='STRENGTH',
                        help='old print: how much of the strokes\' edges is worn away (0..1)')
    parser.add_argument('--out', default='.', metavar='DIR')
    parser.add_argument('--name', help='base name of the files (default: the kind)')
    return parser.parse_args(argv)


def main(argv: list) -> int:
    args = parse_arguments(argv)
    try:
        text = None
        if args.text:
            with open(args.text, encoding='utf-8') as source:
                text = source.read()
        page = render_page(
            args.out, args.name or args.kind, kind=args.kind, text=text, font=args.font,
            size_pt=args.size, dpi=args.dpi, page=args.page, margin=args.margin,
            columns=args.columns, title=args.title, spanning=args.spanning, line_spacing=args.line_spacing,
            rule_width=args.rule_width, speckle=args.speckle, speckle_size=args.speckle_size,
            seed=args.seed, lighting=args.lighting, blur=args.blur, noise=args.noise,
            jpeg=args.jpeg, strokes=args.strokes, ink_fade=args.ink_fade, inner_rules=args.inner_rules, frame=args.frame, touch=args.touch,
            span_every=args.span_every, stacked_first_column=args.stacked_first_column,
            underline=args.underline, boxed_title=args.boxed_title, text_frame=args.text_frame, tiers=args.tiers, ruby=args.ruby,
            tier_rule=args.tier_rule, touching_rule=args.touching_rule, rotate=args.rotate,
            black_corners=args.black_corners, turn=args.turn,
            shake=args.shake, shake_angle=args.shake_angle, defocus=args.defocus,
            perspective=args.perspective, barrel=args.barrel,
            spread=args.spread, fold_clips=args.fold_clips, sheets=args.sheets, dark_bed=args.dark_bed,
            deep_fold=args.deep_fold, picture=args.picture, worn=args.worn)
    except (OSError, ValueError) as error:
        print(f'render_pages: {error}', file=sys.stderr)
        return 1
    print('\n'.join(page))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
