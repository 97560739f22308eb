#!/usr/bin/env python3
"""What the test scripts read from screenshots, computed from the pixels.

ImageMagick only turns an image into a binary PPM here (width, height and
8-bit RGB samples, the same from ImageMagick 6 and 7); everything else is
counted in this file, so no test depends on how a version of ImageMagick
prints a number, a checksum or a box.

    pixels.py pixel IMAGE X Y                  the colour at X,Y as R,G,B (0..255)
    pixels.py near IMAGE LEFT TOP WIDTH HEIGHT R G B
                                               pixels of the box within 0.25 of the
                                               colour (channels 0..1, summed distance)
    pixels.py count IMAGE CONDITION            pixels for which CONDITION holds, a
                                               Python expression in r, g, b (0..1)
    pixels.py digest IMAGE...                  a checksum of the size and the pixels,
                                               a line for each image
    pixels.py differ IMAGE1 IMAGE2             how many pixels differ (the sizes must agree)
    pixels.py diffbox IMAGE1 IMAGE2            the box around the differing pixels,
                                               WIDTHxHEIGHT+LEFT+TOP ("none" if none)
    pixels.py crop IMAGE WIDTHxHEIGHT+LEFT+TOP OUT
                                               that part of the image, as an image of its own
    pixels.py rgb IMAGE OUT                    the pixels alone, 8-bit RGB, row by row
"""
import hashlib
import shutil
import subprocess
import sys


def magick():
    """ImageMagick 7's own command, or ImageMagick 6's convert."""
    return shutil.which("magick") or shutil.which("convert") or sys.exit("pixels: no ImageMagick")


class Image:
    def __init__(self, path):
        ppm = subprocess.run([magick(), path, "-depth", "8", "-colorspace", "sRGB", "ppm:-"],
                             check=True, stdout=subprocess.PIPE).stdout
        fields, at = [], 0
        while len(fields) < 4:  # P6, width, height, maximum; a comment runs to the line's end
            while ppm[at:at + 1].isspace():
                at += 1
            if ppm[at:at + 1] == b"#":
                at = ppm.index(b"\n", at)
                continue
            start = at
            while not ppm[at:at + 1].isspace():
                at += 1
            fields.append(ppm[start:at])
        if fields[0] != b"P6" or fields[3] != b"255":
            sys.exit("pixels: %s did not come out as an 8-bit PPM (%r)" % (path, fields))
        self.w, self.h = int(fields[1]), int(fields[2])
        self.data = ppm[at + 1:at + 1 + self.w * self.h * 3]
        if len(self.data) != self.w * self.h * 3:
            sys.exit("pixels: %s: %d bytes of pixels for %d x %d" % (path, len(self.data), self.w,
                                                                     self.h))

    def px(self, x, y):
        if not (0 <= x < self.w and 0 <= y < self.h):
            sys.exit("pixels: %d,%d lies outside the %d x %d image" % (x, y, self.w, self.h))
        i = (y * self.w + x) * 3
        return tuple(self.data[i:i + 3])

    def box(self, left, top, width, height):
        for y in range(top, top + height):
            for x in range(left, left + width):
                yield self.px(x, y)

    def all(self):
        return self.box(0, 0, self.w, self.h)


def same_size(a, b):
    if (a.w, a.h) != (b.w, b.h):
        sys.exit("pixels: %d x %d and %d x %d cannot be compared" % (a.w, a.h, b.w, b.h))


def main(argv):
    command, args = argv[1], argv[2:]
    if command == "crop":
        subprocess.run([magick(), args[0], "-crop", args[1], "+repage", args[2]], check=True)
    elif command == "rgb":
        with open(args[1], "wb") as out:
            out.write(Image(args[0]).data)
    elif command == "pixel":
        print("%d,%d,%d" % Image(args[0]).px(int(args[1]), int(args[2])))
    elif command == "near":
        image = Image(args[0])
        left, top, width, height = map(int, args[1:5])
        want = [255 * float(v) for v in args[5:8]]
        limit = 0.25 * 255
        print(sum(1 for p in image.box(left, top, width, height)
                  if sum(abs(c - w) for c, w in zip(p, want)) < limit))
    elif command == "count":
        image = Image(args[0])
        test = compile(args[1], "condition", "eval")
        print(sum(1 for p in image.all()
                  if eval(test, {"abs": abs}, dict(zip("rgb", (c / 255 for c in p))))))
    elif command == "digest":
        for path in args:
            image = Image(path)
            print(hashlib.sha256(b"%d %d " % (image.w, image.h) + image.data).hexdigest())
    elif command in ("differ", "diffbox"):
        a, b = Image(args[0]), Image(args[1])
        same_size(a, b)
        points = [(x, y) for y in range(a.h) for x in range(a.w) if a.px(x, y) != b.px(x, y)]
        if command == "differ":
            print(len(points))
        elif not points:
            print("none")
        else:
            xs, ys = [p[0] for p in points], [p[1] for p in points]
            print("%dx%d+%d+%d" % (max(xs) - min(xs) + 1, max(ys) - min(ys) + 1, min(xs), min(ys)))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv if len(sys.argv) > 2 else sys.argv + ["help"])
