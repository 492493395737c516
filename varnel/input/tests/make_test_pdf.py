#!/usr/bin/env python3
"""Writes a PDF of image pages for the input tests: each page a different
pattern of coloured blocks and fine lines, so that a page rendered wrong or
out of order differs in its pixels.

make_test_pdf.py OUT PAGES [--points SIZE]
  --points SIZE  makes each page SIZE x SIZE points (default: A6-sized pages)
"""
import argparse
import random

from PIL import Image, ImageDraw


def page(number, width, height):
    rng = random.Random(number)
    image = Image.new("RGB", (width, height), (255, 255, 255))
    draw = ImageDraw.Draw(image)
    for _ in range(12):
        x, y = rng.randrange(width - 20), rng.randrange(height - 20)
        colour = tuple(rng.randrange(256) for _ in range(3))
        draw.rectangle([x, y, x + rng.randrange(5, 60), y + rng.randrange(5, 60)], fill=colour)
    for i in range(number):
        draw.line([(5, 5 + 4 * i), (width - 5, 9 + 4 * i)], fill=(0, 0, 0), width=1)
    return image


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("pages", type=int)
    parser.add_argument("--points", type=float, default=0)
    args = parser.parse_args()
    width, height = 300, 420
    # A page of SIZE points holds the 300-pixel image at 300 * 72 / SIZE dpi.
    resolution = 100.0 if args.points == 0 else width * 72.0 / args.points
    images = [page(n + 1, width, height if args.points == 0 else width) for n in range(args.pages)]
    images[0].save(args.out, "PDF", save_all=True, append_images=images[1:], resolution=resolution)


if __name__ == "__main__":
    main()
