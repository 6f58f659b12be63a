#!/usr/bin/env python3
"""Writes `koordina` for a straight prismatic reach from one cross-section,
and, given a roughness and a discharge, the Manning-Strickler normal depth
and the W 1 line of `control` that starts the flow at that depth.

    python3 channel_grid.py --section "0 2.5, 5 0, 20 0, 25 2.5" \\
        --length 600 --along 61 --across 21 --bed 100 --slope 0.0004 \\
        --strickler 32 --discharge 35

--section   points of the cross-section, "offset height" pairs separated by
            commas, from the right bank to the left (looking downstream):
            offset across the reach (m), height above the lowest bed (m)
--length    length of the reach (m); --along node lines along it (i)
--across    node lines across (j), spaced evenly along the section's outline
--bed       bed level of the lowest point at the inflow (m)
--slope     bed slope (m/m), falling downstream
--levels    grid levels over the depth for the G 1 line (default 10)

The reach runs along x from x = 0 (inflow, i = 1) to x = length (outflow),
j = 1 on the right bank at y = 0.  Prints the G 1 line, the extent of the
grid and, with --strickler and --discharge, the normal depth, the mean
speed, the Froude number and the W 1 line.  The normal depth solves
Q = M A R^(2/3) S^(1/2) for the section (A the wetted area, R = A / P with
P the wetted outline)."""
import argparse
import math
import sys


def parse_section(text):
    points = []
    for pair in text.split(","):
        words = pair.split()
        if len(words) != 2:
            sys.exit("channel_grid.py: each point of --section is \"offset height\", got %r" % pair.strip())
        points.append((float(words[0]), float(words[1])))
    if len(points) < 2:
        sys.exit("channel_grid.py: --section needs at least two points")
    for (y0, _), (y1, _) in zip(points, points[1:]):
        if y1 <= y0:
            sys.exit("channel_grid.py: the offsets of --section must rise from the right bank to the left")
    low = min(z for _, z in points)
    return [(y, z - low) for y, z in points]


def resample(points, nodes):
    """`nodes` points spaced evenly along the outline of the section."""
    lengths = [0.0]
    for (y0, z0), (y1, z1) in zip(points, points[1:]):
        lengths.append(lengths[-1] + math.hypot(y1 - y0, z1 - z0))
    out = []
    for n in range(nodes):
        s = lengths[-1] * n / (nodes - 1)
        seg = max(m for m in range(len(points) - 1) if lengths[m] <= s + 1e-12) if n < nodes - 1 else len(points) - 2
        t = (s - lengths[seg]) / (lengths[seg + 1] - lengths[seg])
        (y0, z0), (y1, z1) = points[seg], points[seg + 1]
        out.append((y0 + t * (y1 - y0), z0 + t * (z1 - z0)))
    return out


def wetted(points, h):
    """Wetted area and outline of the section at depth h over its lowest bed."""
    area = perimeter = 0.0
    for (y0, z0), (y1, z1) in zip(points, points[1:]):
        d0, d1 = h - z0, h - z1
        if d0 <= 0 and d1 <= 0:
            continue
        if d0 < 0 or d1 < 0:  # the water line crosses the segment
            t = d0 / (d0 - d1)
            yc = y0 + t * (y1 - y0)
            if d0 < 0:
                y0, z0, d0 = yc, h, 0.0
            else:
                y1, z1, d1 = yc, h, 0.0
        area += 0.5 * (d0 + d1) * (y1 - y0)
        perimeter += math.hypot(y1 - y0, z1 - z0)
    return area, perimeter


def normal_depth(points, strickler, slope, discharge):
    def carried(h):
        a, p = wetted(points, h)
        return strickler * a * (a / p) ** (2.0 / 3.0) * math.sqrt(slope) if p > 0 else 0.0

    top = min(points[0][1], points[-1][1])
    if carried(top) < discharge:
        return None, top
    low, high = 0.0, top
    for _ in range(200):
        mid = 0.5 * (low + high)
        if carried(mid) < discharge:
            low = mid
        else:
            high = mid
    return 0.5 * (low + high), top


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--section", required=True)
    parser.add_argument("--length", type=float, required=True)
    parser.add_argument("--along", type=int, required=True)
    parser.add_argument("--across", type=int, required=True)
    parser.add_argument("--bed", type=float, default=100.0)
    parser.add_argument("--slope", type=float, required=True)
    parser.add_argument("--levels", type=int, default=10)
    parser.add_argument("--strickler", type=float)
    parser.add_argument("--discharge", type=float)
    parser.add_argument("--output", default="koordina")
    args = parser.parse_args()
    if args.along < 4 or args.across < 4 or args.levels < 4:
        sys.exit("channel_grid.py: --along, --across and --levels must be at least 4 (the engine's smallest grid)")
    if args.length <= 0 or args.slope < 0:
        sys.exit("channel_grid.py: --length must be positive and --slope not negative")
    section = parse_section(args.section)
    nodes = resample(section, args.across)
    with open(args.output, "w") as out:
        for i in range(1, args.along + 1):
            x = args.length * (i - 1) / (args.along - 1)
            for j, (y, z) in enumerate(nodes, start=1):
                out.write("%d %d %.4f %.4f %.4f\n" % (i, j, x, y - nodes[0][0], args.bed - args.slope * x + z))
    width = nodes[-1][0] - nodes[0][0]
    outflow_bed = args.bed - args.slope * args.length
    print("Wrote %s: %d x %d node lines, x 0 to %g m, y 0 to %g m, lowest bed %.3f m at the inflow and %.3f m at the outflow"
          % (args.output, args.along, args.across, args.length, width, args.bed, outflow_bed))
    print("G 1 %d %d %d 1" % (args.along, args.across, args.levels))
    if args.strickler is None or args.discharge is None:
        return
    h, top = normal_depth(section, args.strickler, args.slope, args.discharge)
    if h is None:
        print("The section cannot carry %g m3/s below its lower bank top (%.3f m above the lowest bed): widen the section or "
              "lower the discharge" % (args.discharge, top))
        sys.exit(1)
    area, perimeter = wetted(section, h)
    speed = args.discharge / area
    # Width of the water surface: the wetted outline projected across.
    surface = 0.0
    for (y0, z0), (y1, z1) in zip(section, section[1:]):
        d0, d1 = h - z0, h - z1
        if d0 <= 0 and d1 <= 0:
            continue
        if d0 < 0 or d1 < 0:
            t = d0 / (d0 - d1)
            yc = y0 + t * (y1 - y0)
            surface += (y1 - yc) if d0 < 0 else (yc - y0)
        else:
            surface += y1 - y0
    froude = speed / math.sqrt(9.81 * area / surface)
    print("Normal depth %.3f m (Manning-Strickler, M = %g m^(1/3)/s, slope %g): area %.2f m2, mean speed %.3f m/s, "
          "Froude number %.2f; the lower bank top is %.3f m above the lowest bed"
          % (h, args.strickler, args.slope, area, speed, froude, top))
    print("W 1 %g %.1f %.3f" % (args.strickler, args.discharge, outflow_bed + h))


if __name__ == "__main__":
    main()
