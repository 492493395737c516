#!/usr/bin/python3
"""Line detection precision and recall of probe_layout against Pascal VOC boxes.

Usage: line_recall.py PROBE PAGE.jpg [PAGE.jpg ...] [--iou 0.5] [--class 8_textline]

Each page is laid out by the probe (--lines); its line boxes are matched one
to one, greedily by IoU, with the page's .xml boxes of the class. Prints the
counts and the precision and recall per page and over all pages.
"""
import argparse
import subprocess
import xml.etree.ElementTree as ET


def truth_boxes(xml_path, wanted):
    root = ET.parse(xml_path).getroot()
    boxes = []
    for obj in root.iter('object'):
        if obj.findtext('name') != wanted:
            continue
        b = obj.find('bndbox')
        boxes.append(tuple(int(b.findtext(k)) for k in ('xmin', 'ymin', 'xmax', 'ymax')))
    return boxes


def probe_lines(probe, page, dpi):
    args = [probe, '--lines'] + (['--dpi', str(dpi)] if dpi else []) + [page]
    out = subprocess.run(args, check=True, capture_output=True, text=True).stdout
    return [tuple(int(v) for v in line.split()[1:5]) for line in out.splitlines() if line.startswith('  line ')]


def iou(a, b):
    ix = min(a[2], b[2]) - max(a[0], b[0]) + 1
    iy = min(a[3], b[3]) - max(a[1], b[1]) + 1
    if ix <= 0 or iy <= 0:
        return 0.0
    inter = ix * iy
    area = lambda r: (r[2] - r[0] + 1) * (r[3] - r[1] + 1)
    return inter / (area(a) + area(b) - inter)


def matches(found, truth, threshold):
    pairs = sorted(((iou(f, t), i, j) for i, f in enumerate(found) for j, t in enumerate(truth)), reverse=True)
    used_f, used_t, n = set(), set(), 0
    for value, i, j in pairs:
        if value < threshold:
            break
        if i in used_f or j in used_t:
            continue
        used_f.add(i)
        used_t.add(j)
        n += 1
    return n


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('probe')
    parser.add_argument('pages', nargs='+')
    parser.add_argument('--iou', type=float, default=0.5)
    parser.add_argument('--class', dest='wanted', default='8_textline')
    parser.add_argument('--dpi', type=int, default=0)
    args = parser.parse_args()
    total = [0, 0, 0]
    for page in args.pages:
        found = probe_lines(args.probe, page, args.dpi)
        truth = truth_boxes(page.rsplit('.', 1)[0] + '.xml', args.wanted)
        n = matches(found, truth, args.iou)
        total = [total[0] + n, total[1] + len(found), total[2] + len(truth)]
        print(f'{page}: matched {n} found {len(found)} truth {len(truth)} '
              f'precision {n / max(len(found), 1):.3f} recall {n / max(len(truth), 1):.3f}')
    n, f, t = total
    print(f'all: matched {n} found {f} truth {t} precision {n / max(f, 1):.3f} recall {n / max(t, 1):.3f}')


if __name__ == '__main__':
    main()
