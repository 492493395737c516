#!/usr/bin/python3
"""Scores the text lines that probe_page finds on a page against its line boxes
(a Pascal VOC file of a real spread, or the NAME.textlines.tsv of a rendered
one): precision and recall at IoU 0.5, and with --list every false and every
missed line, so that their causes can be looked at.

    score_lines.py PROBE IMAGE TRUTH [--lang ja|en|CODE] [--list]
"""

import argparse
import os
import subprocess
import sys

from benchmark_real_pages import MATCH_IOU, iou, line_scores, text_line_boxes, true_lines


def found_lines(probe: str, image: str, lang: str) -> list:
    """The probe's text lines in the image's coordinates; ruby is no text line."""
    env = dict(os.environ, OMP_THREAD_LIMIT='1', QT_QPA_PLATFORM='offscreen')
    listing = subprocess.run([probe, '--lines', '--lang', lang, image], env=env, check=True,
                             capture_output=True, text=True).stdout
    return text_line_boxes(listing)


def unmatched(boxes: list, others: list) -> list:
    """Boxes that overlap none of the others at the matching IoU, each with its best overlap."""
    result = []
    for box in boxes:
        best = max((iou(box, other) for other in others), default=0.0)
        if best < MATCH_IOU:
            result.append((box, best))
    return result


def main(argv: list) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('probe')
    parser.add_argument('image')
    parser.add_argument('truth')
    parser.add_argument('--lang', default='ja')
    parser.add_argument('--list', action='store_true', help='list the false and the missed lines')
    args = parser.parse_args(argv)
    found, truth = found_lines(args.probe, args.image, args.lang), true_lines(args.truth)
    precision, recall = line_scores(found, truth)
    print(f'{os.path.basename(args.image)}: P {precision:.2f} R {recall:.2f} '
          f'({len(found)} found, {len(truth)} true)')
    if args.list:
        for label, boxes, others in (('false', found, truth), ('missed', truth, found)):
            for box, best in unmatched(boxes, others):
                print(f'  {label} {box[0]} {box[1]} {box[2]} {box[3]}  best IoU {best:.2f}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
