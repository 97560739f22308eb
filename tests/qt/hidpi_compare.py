#!/usr/bin/env python3
"""Compares the window at scale 1 with the window at scale 2.

    hidpi_compare.py SCALE1 SCALE2

Each argument names a run's files: NAME.geometry ("x y w h" of the window on
its screen) and NAME.rgb (the window's pixels, 8-bit RGB). Nothing about the
layout is assumed here: the controls and texts are found in the scale-1
window and must reappear at twice the place and size in the scale-2 one.
"""
import sys

BACKGROUND = (0, 128, 128)


class Shot:
    def __init__(self, name):
        with open(name + ".geometry") as f:
            self.x, self.y, self.w, self.h = map(int, f.read().split())
        with open(name + ".rgb", "rb") as f:
            self.data = f.read()
        assert len(self.data) == self.w * self.h * 3, name

    def px(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.data[i:i + 3])


def components(shot, keep, gap):
    """Bounding boxes (left, top, right, bottom) of the groups of pixels for
    which keep(rgb) holds; pixels with at most `gap` others between them
    belong to one group."""
    mask = [[keep(shot.px(x, y)) for x in range(shot.w)] for y in range(shot.h)]
    seen = [[False] * shot.w for _ in range(shot.h)]
    boxes = []
    for y0 in range(shot.h):
        for x0 in range(shot.w):
            if not mask[y0][x0] or seen[y0][x0]:
                continue
            stack = [(x0, y0)]
            seen[y0][x0] = True
            box = [x0, y0, x0, y0]
            while stack:
                x, y = stack.pop()
                box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
                for ny in range(max(0, y - gap - 1), min(shot.h, y + gap + 2)):
                    for nx in range(max(0, x - gap - 1), min(shot.w, x + gap + 2)):
                        if mask[ny][nx] and not seen[ny][nx]:
                            seen[ny][nx] = True
                            stack.append((nx, ny))
            boxes.append(tuple(box))
    return sorted(boxes, key=lambda b: (b[1], b[0]))


def is_control(rgb):  # fields and buttons: light, not the background
    return rgb != BACKGROUND and min(rgb) >= 200


def is_caption(rgb):  # yellow captions and the green credit line
    r, g, b = rgb
    return g >= 160 and b <= 90


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def compare_boxes(kind, one, two, tolerance):
    """Each box of scale 1 against the scale-2 box nearest its doubled place."""
    check(len(one) == len(two), f"{kind}: {len(one)} at scale 1, {len(two)} at scale 2")
    for a in one:
        doubled = (2 * a[0], 2 * a[1], 2 * a[2] + 1, 2 * a[3] + 1)
        off, b = min((max(abs(p - q) for p, q in zip(doubled, b)), b) for b in two) if two else (None, None)
        check(off is not None and off <= tolerance,
              f"{kind} at {a} (scale 1) is {b} at scale 2, not about {doubled}")
    return len(one)


def main():
    one, two = Shot(sys.argv[1]), Shot(sys.argv[2])
    check((one.w, one.h) == (380, 250), f"scale 1 window is {one.w}x{one.h}")
    check((two.w, two.h) == (760, 500), f"scale 2 window is {two.w}x{two.h}, not 760x500")
    # Centred on the screens (1366 × 768 and 2732 × 1536) alike.
    check((2 * one.x, 2 * one.y) == (two.x, two.y), f"scale 2 window at {two.x},{two.y}, scale 1 at {one.x},{one.y}")

    # Fields and buttons: their light boxes, to the device pixel or two.
    big = lambda s, k: [b for b in components(s, is_control, 0) if b[2] - b[0] >= 20 * k and b[3] - b[1] >= 10 * k]
    controls = compare_boxes("control", big(one, 1), big(two, 2), 2)
    check(controls == 6, f"{controls} fields and buttons found, not 6")

    # Captions: each line of text as one group, to a few pixels (the font is
    # rendered afresh at twice the size, not copied).
    texts = compare_boxes("caption", components(one, is_caption, 4), components(two, is_caption, 8), 4)
    check(texts >= 5, f"{texts} caption groups found: fewer than the 5 texts")

    # The same colours: the ground, and the captions' own colours at full strength.
    for shot, k in ((one, 1), (two, 2)):
        check(shot.px(3 * k, 3 * k) == BACKGROUND, f"scale {k}: ground is {shot.px(3 * k, 3 * k)}")
        colours = {shot.px(x, y) for y in range(shot.h) for x in range(shot.w)}
        for c in ((255, 255, 0), (0, 255, 0), (255, 255, 255)):
            check(c in colours, f"scale {k}: no pixel of colour {c}")

    # Crisp text: a text stretched from scale 1 would be made of 2 × 2
    # blocks of one colour; text drawn at scale 2 has edges inside them.
    blocks = mixed = 0
    for b in components(two, is_caption, 8):
        for y in range(b[1] - b[1] % 2, b[3], 2):
            for x in range(b[0] - b[0] % 2, b[2], 2):
                quad = {two.px(x, y), two.px(x + 1, y), two.px(x, y + 1), two.px(x + 1, y + 1)}
                if quad != {BACKGROUND}:
                    blocks += 1
                    mixed += len(quad) > 1
    share = mixed / max(blocks, 1)
    check(share >= 0.3, f"only {share:.0%} of the 2x2 blocks of the captions have an edge inside: stretched text")

    print(f"hidpi_compare: {controls} fields and buttons, {texts} caption lines; "
          f"{share:.0%} of caption blocks with an edge inside")
    if failures:
        for f in failures:
            print("hidpi_compare: " + f, file=sys.stderr)
        sys.exit(1)
    print("hidpi_compare: ok")


main()
