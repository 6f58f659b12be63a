#!/usr/bin/env python3
"""Runs tools/quicklook.py on a finished case folder and checks the picture
it writes: a PNG of the picture's width, every expected panel present and
coloured, the water above the bed in the long profile and in the
cross-section (found by the colours of those lines).

    check_quicklook.py <case folder> --panels speed,depth,... [--blocks N]
                       [--eroded-and-deposited]

Exits 0 when every check holds, 1 otherwise (each failure printed), 77 when
numpy or matplotlib is missing."""

import argparse
import json
import os
import struct
import subprocess
import sys
import time
import zlib

try:
    import numpy as np
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.image
except ImportError:
    print("numpy or matplotlib is not installed: skipped")
    sys.exit(77)

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "quicklook.py")
sys.path.insert(0, os.path.dirname(SCRIPT))
import quicklook  # noqa: E402

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def png_header_and_text(path):
    """(width, height, {key: text}) read from the chunks of a PNG file."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "%s is no PNG file" % path)
    at, width, height, text = 8, 0, 0, {}
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
        elif kind == b"tEXt":
            key, _, value = body.partition(b"\0")
            text[key.decode("latin-1")] = value.decode("latin-1")
        elif kind == b"zTXt":
            key, _, rest = body.partition(b"\0")
            text[key.decode("latin-1")] = zlib.decompress(rest[1:]).decode("latin-1")
        elif kind == b"iTXt":
            key, _, rest = body.partition(b"\0")
            compressed, rest = rest[0], rest[2:]
            rest = rest.split(b"\0", 2)[2]
            text[key.decode("latin-1")] = (zlib.decompress(rest) if compressed else rest).decode("utf-8")
        at += 12 + length
    return width, height, text


def colour_rows(area, colour, tolerance=0.03):
    """For each pixel column of `area` (rows, columns, RGB in 0 ... 1), the
    mean row of the pixels of `colour`, NaN where there is none."""
    target = np.array(matplotlib.colors.to_rgb(colour))
    hit = np.all(np.abs(area[..., :3] - target) < tolerance, axis=2)
    rows = np.arange(area.shape[0])[:, None]
    count = hit.sum(axis=0)
    return np.where(count > 0, (hit * rows).sum(axis=0) / np.maximum(count, 1), np.nan)


def water_above_bed(image, box, what):
    x0, y0, x1, y1 = box
    area = image[y0:y1, x0:x1]
    water = colour_rows(area, quicklook.WATER_COLOUR)
    bed = colour_rows(area, quicklook.BED_COLOUR)
    both = np.isfinite(water) & np.isfinite(bed)
    check(both.sum() > 0.5 * (x1 - x0), "%s: water and bed lines drawn together over %d of %d pixel columns" % (what, both.sum(), x1 - x0))
    above = (water[both] < bed[both]).mean() if both.any() else 0.0
    check(above > 0.97, "%s: the water line above the bed line in only %.0f %% of the pixel columns" % (what, 100 * above))


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--panels", required=True, help="the plan panels the case must have, by name")
    parser.add_argument("--blocks", type=int, default=1)
    parser.add_argument("--eroded-and-deposited", action="store_true")
    args = parser.parse_args(argv)

    picture = os.path.join(args.folder, quicklook.PICTURE)
    if os.path.exists(picture):
        os.remove(picture)
    start = time.time()
    run = subprocess.run([sys.executable, SCRIPT, args.folder], capture_output=True, text=True)
    seconds = time.time() - start
    print("quicklook.py took %.2f s" % seconds)
    check(run.returncode == 0, "quicklook.py ended with status %d: %s" % (run.returncode, run.stderr.strip()))
    check(run.stderr == "", "quicklook.py wrote to standard error: " + run.stderr.strip())
    if run.returncode != 0 or not os.path.isfile(picture):
        check(False, "no %s written" % picture)
        return 1
    check(run.stdout.strip() == os.path.abspath(picture), "quicklook.py names %r, not the picture" % run.stdout.strip())
    check(os.path.getsize(picture) < 200 * 1024, "%s is %d bytes, 200 KB at most" % (picture, os.path.getsize(picture)))

    width, height, text = png_header_and_text(picture)
    check(width == round(quicklook.FIGURE_WIDTH_IN * quicklook.DEFAULT_DPI), "picture %d pixels wide" % width)
    check(600 <= height <= 2500, "picture %d pixels high" % height)
    image = matplotlib.image.imread(picture)
    check(image.shape[:2] == (height, width), "pixels %s against the header's %d x %d" % (image.shape, width, height))
    try:
        panels = json.loads(text["Panels"])
    except (KeyError, ValueError):
        check(False, "the picture does not say where its panels are: %s" % sorted(text))
        return 1
    boxes = panels["boxes"]
    expected = set(args.panels.split(",")) | {"long profile", "cross-section"}
    plans = {"speed", "depth", "bed shear", "bed change"}
    check(set(boxes) == expected, "panels %s, expected %s" % (sorted(boxes), sorted(expected)))
    for name in plans - expected:
        check(any(name in note for note in panels["notes"]), "no note says why the %s panel is left out: %s" % (name, panels["notes"]))
    check(panels["blocks"] == args.blocks, "%d blocks drawn, expected %d" % (panels["blocks"], args.blocks))

    for name, (x0, y0, x1, y1) in boxes.items():
        check(0 <= x0 < x1 <= width and 0 <= y0 < y1 <= height and x1 - x0 > 150 and y1 - y0 > 60, "panel %s at %s" % (name, boxes[name]))
        area = (image[y0:y1, x0:x1, :3] * 255).round().astype(np.int32)
        colours = len(np.unique(area[..., 0] * 65536 + area[..., 1] * 256 + area[..., 2]))
        check(colours >= 12, "panel %s has only %d colours" % (name, colours))
        # The river itself, not only the blank around it: pixels of a colour.
        coloured = (area.max(axis=2) - area.min(axis=2)) > 20
        check(coloured.mean() > 0.01, "panel %s: %.1f %% of its pixels coloured" % (name, 100 * coloured.mean()))
    if "long profile" in boxes:
        water_above_bed(image, boxes["long profile"], "long profile")
    if "cross-section" in boxes:
        water_above_bed(image, boxes["cross-section"], "cross-section")
    if args.eroded_and_deposited and "bed change" in boxes:
        x0, y0, x1, y1 = boxes["bed change"]
        area = image[y0:y1, x0:x1, :3]
        red = ((area[..., 0] - area[..., 2]) > 0.25).sum()
        blue = ((area[..., 2] - area[..., 0]) > 0.25).sum()
        check(red > 50 and blue > 50, "bed change: %d reddish (eroded) and %d bluish (deposited) pixels" % (red, blue))
    if failures:
        print("%d checks failed for %s" % (len(failures), args.folder))
        return 1
    print("picture %s (%d x %d, %d bytes) passes" % (picture, width, height, os.path.getsize(picture)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
