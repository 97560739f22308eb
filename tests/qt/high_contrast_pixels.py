#!/usr/bin/env python3
"""The high-contrast test's look at a picture of the window (380 x 250, its
client area), each question answered by one process that reads the picture
once (pixels.py's reader).

    high_contrast_pixels.py ground IMAGE
        the colour of the window's ground (3,3) as R,G,B
    high_contrast_pixels.py product IMAGE
        the picture is in the product's colours: a dark cyan ground, and
        some of each of the product's colours (yellow captions, the green
        credit line, the red result)
    high_contrast_pixels.py platform IMAGE
        the picture is in high contrast: none of the product's colours
        anywhere, and the captions, the credit line and the fields' texts
        drawn, each standing out from its ground
    high_contrast_pixels.py platform-empty IMAGE
        the same for a window whose fields are empty: no field text asked for
    high_contrast_pixels.py same IMAGE CANDIDATE...
        IMAGE is pixel for pixel one of the candidates; otherwise says how
        many pixels differ from the first, and where

Checks that fail are printed, and the exit code is 1.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pixels import Image, same_size  # noqa: E402

PRODUCT = {
    "dark cyan": (0, 128, 128),
    "yellow": (255, 255, 0),
    "green": (0, 255, 0),
    "red": (255, 0, 0),
}
# Within 16 levels summed over the channels: the colour itself and its
# faintest blends into a neighbour.
NEAR = 16

# (what, box as left, top, width, height): where text is drawn. The captions
# and the credit line are the labels' boxes; a field's box is its text line.
CAPTIONS = [
    ("the caption 充值金额", (41, 30, 50, 20)),
    ("the caption 赠送金额", (41, 80, 50, 20)),
    ("the caption 费率", (41, 130, 50, 20)),
    ("the caption 核算结果", (181, 158, 50, 20)),
    ("the credit line", (8, 190, 358, 20)),
]
FIELDS = [
    ("编辑框2's text", (98, 84, 36, 12)),
    ("编辑框3's text", (98, 134, 36, 12)),
    ("the result", (238, 162, 56, 12)),
]


def distance(p, q):
    return sum(abs(a - b) for a, b in zip(p, q))


def near(image, colour, box=None):
    pixels = image.box(*box) if box else image.all()
    return sum(1 for p in pixels if distance(p, colour) < NEAR)


def ground(image):
    return image.px(3, 3)


def check_product(image, failures):
    if ground(image) != PRODUCT["dark cyan"]:
        failures.append("the ground is %s, not dark cyan" % (ground(image),))
    for name, colour in PRODUCT.items():
        n = near(image, colour)
        if n <= 10:
            failures.append("only %d pixels of the product's %s" % (n, name))


def check_platform(image, failures, boxes):
    for name, colour in PRODUCT.items():
        n = near(image, colour)
        if n:
            failures.append("%d pixels of the product's %s" % (n, name))
    # Text stands out from whatever it is drawn on: the box's most common
    # colour is its ground, and at least a few pixels are far from it (half
    # the range, summed over the channels).
    for what, box in boxes:
        pixels = list(image.box(*box))
        common = max(set(pixels), key=pixels.count)
        n = sum(1 for p in pixels if distance(p, common) > 384)
        if n <= 5:
            failures.append("%s is not drawn (%d pixels stand out from %s)" % (what, n, common))


def check_same(image, candidates, failures):
    for path in candidates:
        other = Image(path)
        same_size(image, other)
        if other.data == image.data:
            return
    first = Image(candidates[0])
    points = [(x, y) for y in range(image.h) for x in range(image.w)
              if image.px(x, y) != first.px(x, y)]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    failures.append("%d pixels differ from %s, in %dx%d+%d+%d" % (
        len(points), candidates[0], max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, min(xs),
        min(ys)))


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    command, image = argv[1], Image(argv[2])
    failures = []
    if command == "ground":
        print("%d,%d,%d" % ground(image))
    elif command == "product":
        check_product(image, failures)
    elif command == "platform":
        check_platform(image, failures, CAPTIONS + FIELDS)
    elif command == "platform-empty":
        check_platform(image, failures, CAPTIONS)
    elif command == "same" and len(argv) > 3:
        check_same(image, argv[3:], failures)
    else:
        sys.exit(__doc__)
    for failure in failures:
        print("%s: %s" % (argv[2], failure))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main(sys.argv)
