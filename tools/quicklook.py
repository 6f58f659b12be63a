#!/usr/bin/env python3
"""Quick-look pictures of a finished ZEFRA case folder: one PNG file.

    python3 tools/quicklook.py <case folder> [--i N] [--out DIR] [--dpi D]

The picture `quicklook.png` (written to the case folder, or to DIR) holds
  - plan maps, north up with equal axes: the depth-averaged speed with
    arrows, the depth, the bed shear, the bed change (when the case has
    one) and the first two water-quality components among the plot
    variables; every block of a multi-block grid on the same map;
  - the long profile of bed and water level along the river, from the
    section table `sections.csv`;
  - a cross-section at cell column N (between node lines N-1 and N; default
    the middle of the main block): bed, water surface and speed.
A quantity the case does not hold leaves its panel out, with a note at the
bottom of the picture saying so.

It reads the VTK plot file of the case: `ParaView3.vtk` (F 48 10),
`ParaView2.vtk` (F 48 11) or the newest file of a numbered series
`pav3_NNNNN.vtk` / `pav2_NNNNN.vtk` (P 10); when several kinds are there,
the newest is taken.  A side block written to a file of its own (the same
name with `_b<n>` before `.vtk`) is read with it; a multi-block grid whose
blocks share one file is cut into its blocks at the joints of `W 3` in
`control`.  The bed change is `koordina.new` minus `koordina` when both are
there (the whole change of the run), else the plot variable Bed_movement
(the change of the last step).

Needs Python 3 with numpy and matplotlib only (Debian: python3-numpy,
python3-matplotlib).  Exit status 0 when the picture is written, 1 when the
case folder holds nothing to draw or a file cannot be read."""

import argparse
import json
import os
import re
import sys

import numpy as np

import matplotlib

matplotlib.use("Agg")
import matplotlib.image  # noqa: E402
import matplotlib.pyplot as plt  # noqa: E402

PICTURE = "quicklook.png"
FIGURE_WIDTH_IN = 11.0
DEFAULT_DPI = 80
# Colour maps in steps: values read off the colour bar, and pictures that
# compress to a size a README can carry.
COLOUR_STEPS = 24
# The frame of a panel, inches: room for the title above, the axis label
# below, the tick labels left, the colour bar and its label right.
TITLE_IN, ABOVE_IN, BELOW_IN, LEFT_IN, RIGHT_IN = 0.55, 0.3, 0.5, 0.75, 1.2
# Line colours that the picture uses only for these lines (a test finds them
# by colour in the long profile).
ARROW_PX = 26
WATER_COLOUR = "#1f5fbf"
BED_COLOUR = "#8b4513"
ENERGY_COLOUR = "#d62728"


class CaseError(Exception):
    """A case folder that cannot be drawn: the message says why."""


# ---------------------------------------------------------------- VTK files


class Block:
    """One legacy VTK structured grid: points and point data as arrays
    indexed [layer, j, i] (i runs fastest in the file)."""

    def __init__(self, path, title, dims, points, scalars, vectors):
        self.path = path
        self.title = title
        self.nx, self.ny, self.nz = dims
        self.points = points  # (nz, ny, nx, 3)
        self.scalars = scalars  # name -> (nz, ny, nx)
        self.vectors = vectors  # (nz, ny, nx, 3) or None

    def column_range(self, first, last):
        """The block made of point columns first ... last - 1 (along i)."""
        cut = slice(first, last)
        return Block(self.path, self.title, (last - first, self.ny, self.nz), self.points[:, :, cut],
                     {k: v[:, :, cut] for k, v in self.scalars.items()},
                     None if self.vectors is None else self.vectors[:, :, cut])


def read_vtk(path):
    """Reads a legacy ASCII VTK STRUCTURED_GRID file with POINTS, POINT_DATA,
    SCALARS (one component, any lookup table) and VECTORS."""
    try:
        with open(path) as f:
            text = f.read()
    except OSError as e:
        raise CaseError("cannot read %s: %s" % (path, e.strerror))
    lines = text.split("\n", 4)
    if len(lines) < 5 or not lines[0].startswith("# vtk DataFile"):
        raise CaseError("%s is not a legacy VTK file" % path)
    title = lines[1].strip()
    if title.startswith("ZEFRA 1"):
        title = title[len("ZEFRA 1"):].strip()
    if lines[2].strip() != "ASCII":
        raise CaseError("%s is not an ASCII VTK file" % path)
    tokens = lines[3].split() + lines[4].split()
    if tokens[:2] != ["DATASET", "STRUCTURED_GRID"]:
        raise CaseError("%s holds no STRUCTURED_GRID" % path)

    def numbers(start, count, what):
        if start + count > len(tokens):
            raise CaseError("%s ends within %s" % (path, what))
        try:
            return np.array(tokens[start:start + count], dtype=np.float64)
        except ValueError:
            raise CaseError("%s: %s holds something that is not a number" % (path, what))

    dims = None
    points = None
    scalars = {}
    vectors = None
    n = 0
    at = 2
    try:
        while at < len(tokens):
            key = tokens[at]
            if key == "DIMENSIONS":
                dims = tuple(int(v) for v in tokens[at + 1:at + 4])
                n = dims[0] * dims[1] * dims[2]
                at += 4
            elif key == "POINTS":
                if dims is None or int(tokens[at + 1]) != n:
                    raise CaseError("%s: POINTS does not match DIMENSIONS" % path)
                points = numbers(at + 3, 3 * n, "POINTS").reshape(dims[2], dims[1], dims[0], 3)
                at += 3 + 3 * n
            elif key == "POINT_DATA":
                if int(tokens[at + 1]) != n:
                    raise CaseError("%s: POINT_DATA %s for %d points" % (path, tokens[at + 1], n))
                at += 2
            elif key == "SCALARS":
                name = tokens[at + 1]
                at += 3
                if tokens[at] != "LOOKUP_TABLE":
                    if int(tokens[at]) != 1:
                        raise CaseError("%s: SCALARS %s has %s components" % (path, name, tokens[at]))
                    at += 1
                if tokens[at] != "LOOKUP_TABLE":
                    raise CaseError("%s: SCALARS %s without LOOKUP_TABLE" % (path, name))
                scalars[name] = numbers(at + 2, n, "SCALARS " + name).reshape(dims[2], dims[1], dims[0])
                at += 2 + n
            elif key == "VECTORS":
                name = tokens[at + 1]
                values = numbers(at + 3, 3 * n, "VECTORS " + name).reshape(dims[2], dims[1], dims[0], 3)
                if vectors is None or name == "Velocities":
                    vectors = values
                at += 3 + 3 * n
            else:
                raise CaseError("%s: unexpected '%s'" % (path, key))
    except (IndexError, ValueError):
        raise CaseError("%s is cut short or malformed near '%s'" % (path, tokens[min(at, len(tokens) - 1)]))
    if points is None:
        raise CaseError("%s holds no POINTS" % path)
    return Block(path, title, dims, points, scalars, vectors)


QUALITY = re.compile(r"^Water_Quality_(\d+)$")
MAX_COMPONENTS = 2
SERIES = re.compile(r"^(pav[23]_)(\d+)\.vtk$")


def find_plot_file(folder):
    """The plot file to draw: the newest of ParaView3.vtk, ParaView2.vtk and
    the last file of each numbered series; a 3D file wins a tie."""
    candidates = []
    for rank, name in ((1, "ParaView3.vtk"), (0, "ParaView2.vtk")):
        if os.path.isfile(os.path.join(folder, name)):
            candidates.append((rank, name))
    last = {}
    for name in os.listdir(folder):
        m = SERIES.match(name)
        if m and (m.group(1) not in last or int(m.group(2)) > last[m.group(1)][0]):
            last[m.group(1)] = (int(m.group(2)), name)
    for stem, (_, name) in last.items():
        candidates.append((1 if stem == "pav3_" else 0, name))
    if not candidates:
        return None
    return max(candidates, key=lambda c: (os.path.getmtime(os.path.join(folder, c[1])), c[0]))[1]


def side_block_files(folder, main):
    """The files of the side blocks written next to `main`, by block number."""
    pattern = re.compile("^" + re.escape(main[:-len(".vtk")]) + r"_b(\d+)\.vtk$")
    found = [(int(m.group(1)), name) for name in os.listdir(folder) for m in [pattern.match(name)] if m]
    return [name for _, name in sorted(found)]


# ------------------------------------------------------- other case files


def read_control(folder):
    """From `control`: the title (T), the node lines (G 1) and the side-block
    joints (W 3); missing items are None."""
    control = {"title": None, "xnumber": None, "joints": []}
    try:
        with open(os.path.join(folder, "control"), errors="replace") as f:
            for line in f:
                fields = line.split()
                if line.startswith("T") and control["title"] is None:
                    control["title"] = line[1:].strip()
                elif fields[:2] == ["G", "1"] and len(fields) > 2:
                    control["xnumber"] = int(fields[2])
                elif fields[:2] == ["W", "3"] and len(fields) > 2:
                    blocks = int(fields[2])
                    control["joints"] = [int(fields[3 + 2 * b]) for b in range(blocks) if 3 + 2 * b < len(fields)]
    except (OSError, ValueError):
        pass
    return control


def read_sections(folder):
    """The rows of the last write of `sections.csv`, as a dict of columns;
    the time only when the file holds a series of writes."""
    path = os.path.join(folder, "sections.csv")
    if not os.path.isfile(path):
        return None
    with open(path) as f:
        header = f.readline().strip().split(",")
        rows = [line.strip().split(",") for line in f if line.strip()]
    if not rows or "i" not in header:
        return None
    at = header.index("i")
    first = len(rows) - 1
    while first > 0 and int(rows[first][at]) > int(rows[first - 1][at]):
        first -= 1
    try:
        values = np.array([[float(v) for v in row] for row in rows[first:]])
    except ValueError:
        raise CaseError("%s holds a value that is not a number" % path)
    columns = {name: values[:, c] for c, name in enumerate(header) if c < values.shape[1]}
    # A transient run appends a write every step, whose time is that of the
    # flow; a steady run writes the file once, with the time of its last
    # bed step, which says nothing of the picture.
    if first == 0:
        columns.pop("time_s", None)
    return columns


def read_nodes(path):
    """Node lines "i j x y z" of a grid file, as {(i, j): (x, y, z)}."""
    nodes = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 5:
                try:
                    nodes[(int(fields[0]), int(fields[1]))] = tuple(float(v) for v in fields[2:5])
                except ValueError:
                    continue
    return nodes


def bed_change_of_grid(folder):
    """koordina.new minus koordina on the nodes: (x, y, dz) arrays indexed
    [j, i] of node lines, or None when either file is missing."""
    old_path, new_path = os.path.join(folder, "koordina"), os.path.join(folder, "koordina.new")
    if not (os.path.isfile(old_path) and os.path.isfile(new_path)):
        return None
    old, new = read_nodes(old_path), read_nodes(new_path)
    if not old or set(old) != set(new):
        return None
    ni = max(i for i, _ in old)
    nj = max(j for _, j in old)
    x = np.full((nj, ni), np.nan)
    y = np.full((nj, ni), np.nan)
    dz = np.full((nj, ni), np.nan)
    for (i, j), (xo, yo, zo) in old.items():
        x[j - 1, i - 1], y[j - 1, i - 1], dz[j - 1, i - 1] = xo, yo, new[(i, j)][2] - zo
    return x, y, dz


# ------------------------------------------------------------ quantities


def cell_thickness(block):
    """Heights of the inner cells of a 3D file, [layer 1 ... nz-2, j, i]:
    the inner points are the cell centres, midway between grid lines, so the
    lines follow from the bed up."""
    z = block.points[..., 2]
    line = z[0].copy()
    heights = []
    for k in range(1, block.nz - 1):
        h = 2.0 * (z[k] - line)
        heights.append(h)
        line = line + h
    return np.array(heights)


def plan_speed(block):
    """(speed, u, v, label) on the plan points, or None."""
    if "Depth-averaged_velocity" in block.scalars and block.vectors is None:
        return block.scalars["Depth-averaged_velocity"][0], None, None, "depth-averaged speed"
    if block.vectors is None:
        return None
    uv = block.vectors[..., :2]
    if block.nz > 2:
        u, v, speed = (column_mean(block, a)[0] for a in (uv[..., 0], uv[..., 1], np.hypot(uv[..., 0], uv[..., 1])))
        if "Depth-averaged_velocity" in block.scalars:
            speed = block.scalars["Depth-averaged_velocity"][0]
        return speed, u, v, "depth-averaged speed"
    # Bed and surface layers only: the same velocity in both is a
    # depth-averaged flow; otherwise the top cell is all the file has.
    if np.allclose(uv[0], uv[-1], rtol=1e-4, atol=1e-6):
        return np.hypot(uv[0, ..., 0], uv[0, ..., 1]), uv[0, ..., 0], uv[0, ..., 1], "depth-averaged speed"
    return np.hypot(uv[-1, ..., 0], uv[-1, ..., 1]), uv[-1, ..., 0], uv[-1, ..., 1], "speed of the top cell"


def column_mean(block, values):
    """(plan array, whether it is a depth average) of a cell quantity given on
    the points [layer, j, i]: the mean over the column's cells weighted by
    their heights in a 3D file, the top cell in a file of bed and surface."""
    if block.nz > 2:
        w = np.clip(cell_thickness(block), 0.0, None)
        return (values[1:block.nz - 1] * w).sum(axis=0) / np.maximum(w.sum(axis=0), 1e-12), True
    return values[-1], False


def depth(block):
    if "Depth" in block.scalars:
        return block.scalars["Depth"][0]
    return block.points[-1, ..., 2] - block.points[0, ..., 2]


def run_title(plot_title, control_title):
    """The title of the plot file (the engine keeps its first characters) made
    whole again from the T line of `control`; the note in brackets that an
    intermediate write adds stays."""
    m = re.match(r"^(.*?)\s*(\((?:intermediate|iteration limit)[^)]*\))?$", plot_title or "")
    base, note = m.group(1).strip(), m.group(2)
    if control_title and base and control_title.startswith(base):
        base = control_title
    elif not base:
        base = control_title or ""
    return base + (" " + note if note else "")


def inner(a):
    """The inner points of a plan array: the outline rows and columns hold
    boundary cells, which have no bed shear or bed movement of their own."""
    return a[1:-1, 1:-1]


def split_single_file(block, control):
    """A file holding every block of a multi-block grid, cut at the joints of
    W 3: side block b starts at the cell column after its joint line."""
    joints = control["joints"]
    if not joints or control["xnumber"] is None or block.nx != control["xnumber"] + 1:
        return [block]
    edges = [0] + [j for j in joints if 0 < j < block.nx] + [block.nx]
    blocks = [block.column_range(a, b) for a, b in zip(edges[:-1], edges[1:]) if b - a >= 2]
    for side in blocks[1:]:
        mend_joint_row_ends(side.points[:, :, 0])
    return blocks


def mend_joint_row_ends(row):
    """The first cell row of a side block in a file of all blocks has its two
    outline points placed with the main block's node line before it, far
    from the block; each is put back half a cell beyond the row's next point
    (points [layer, j, xyz])."""
    if row.shape[1] < 4:
        return
    for end, nxt, after in ((0, 1, 2), (-1, -2, -3)):
        step = row[:, nxt] - row[:, after]
        if np.hypot(*(row[0, end, :2] - row[0, nxt, :2])) > 3.0 * np.hypot(*step[0, :2]):
            row[:, end] = row[:, nxt] + 0.5 * step


def split_nodes(array, control):
    """Node arrays [j, i] of a multi-block grid cut into blocks at the W 3 joints."""
    edges = [0] + [j for j in control["joints"] if 0 < j < array.shape[1]] + [array.shape[1]]
    return [array[:, a:b] for a, b in zip(edges[:-1], edges[1:]) if b - a >= 2]


# --------------------------------------------------------------- drawing


def plan_extent(blocks):
    x = np.concatenate([b.points[0, ..., 0].ravel() for b in blocks])
    y = np.concatenate([b.points[0, ..., 1].ravel() for b in blocks])
    return x.min(), x.max(), y.min(), y.max()


def plan_axes(ax, extent):
    x0, x1, y0, y1 = extent
    pad = 0.02 * max(x1 - x0, y1 - y0)
    ax.set_xlim(x0 - pad, x1 + pad)
    ax.set_ylim(y0 - pad, y1 + pad)
    ax.set_aspect("equal", adjustable="datalim")
    ax.set_xlabel("x (m)")
    ax.set_ylabel("y (m), north up")
    ax.tick_params(labelsize=8)


def quad_corners(p):
    """Corners of the quadrilaterals around the points of a plan array
    [j, i]: midway between neighbouring points inside, on the points' own
    outline at the edges (the outline points lie on the grid's outline)."""
    ny, nx = p.shape
    e = np.empty((ny + 1, nx + 1))
    e[1:-1, 1:-1] = 0.25 * (p[:-1, :-1] + p[:-1, 1:] + p[1:, :-1] + p[1:, 1:])
    e[0, 1:-1], e[-1, 1:-1] = 0.5 * (p[0, :-1] + p[0, 1:]), 0.5 * (p[-1, :-1] + p[-1, 1:])
    e[1:-1, 0], e[1:-1, -1] = 0.5 * (p[:-1, 0] + p[1:, 0]), 0.5 * (p[:-1, -1] + p[1:, -1])
    e[0, 0], e[0, -1], e[-1, 0], e[-1, -1] = p[0, 0], p[0, -1], p[-1, 0], p[-1, -1]
    return e


def draw_field(ax, meshes, label, cmap, symmetric=False):
    """Colours each (x, y, value) mesh, every point over the quadrilateral
    around it; one colour bar for all."""
    values = np.concatenate([v[np.isfinite(v)].ravel() for _, _, v in meshes])
    low, high = (values.min(), values.max()) if values.size else (0.0, 1.0)
    if symmetric:
        high = max(abs(low), abs(high), 1e-6)
        low = -high
    elif high - low < 1e-12:
        high = low + 1e-6
    shown = None
    for x, y, v in meshes:
        shown = ax.pcolormesh(quad_corners(x), quad_corners(y), np.nan_to_num(v), shading="flat", cmap=plt.get_cmap(cmap, COLOUR_STEPS), vmin=low, vmax=high, rasterized=True)
    bar = ax.figure.colorbar(shown, cax=ax.bar_axes)
    bar.set_label(label, fontsize=8)
    bar.ax.tick_params(labelsize=7)


def draw_arrows(ax, blocks, speeds, pixels_per_m):
    """Arrows of the depth-averaged velocity on inner points about
    ARROW_PX pixels apart along the river and half that across; the fastest
    arrow is ARROW_PX long."""
    top = max(float(np.nanmax(s[0])) for s in speeds if s[1] is not None)
    if top <= 0.0:
        return
    arrow = ARROW_PX / pixels_per_m
    for block, (speed, u, v, _) in zip(blocks, speeds):
        if u is None or block.nx < 3 or block.ny < 3:
            continue
        x, y = block.points[0, ..., 0], block.points[0, ..., 1]
        along = np.nanmedian(np.hypot(np.diff(x, axis=1), np.diff(y, axis=1)))
        across = np.nanmedian(np.hypot(np.diff(x, axis=0), np.diff(y, axis=0)))
        si = max(1, int(np.ceil(1.15 * arrow / max(along, 1e-9))))
        sj = max(1, int(np.ceil(0.6 * arrow / max(across, 1e-9))))
        rows = np.arange(1, block.ny - 1, sj)
        if len(rows) < 2:
            rows = np.array([block.ny // 2])
        else:
            rows = rows + (block.ny - 2 - rows[-1]) // 2  # centred across
        columns = np.arange(1, block.nx - 1, si)
        pick = np.ix_(rows, columns)
        ax.quiver(x[pick], y[pick], u[pick], v[pick], angles="xy", scale_units="xy", scale=top / arrow, units="dots", width=1.6,
                  headwidth=3.5, headlength=4.0, headaxislength=3.5, color="white", edgecolor="black", linewidth=0.5)


def long_profile(ax, sections, section_x, note):
    x = sections["x_m"]
    water = sections["level_mean_m"]
    bed = water - sections["max_depth_m"]
    ax.fill_between(x, sections["level_min_m"], sections["level_max_m"], color="#9ecae1", alpha=0.6, lw=0,
                    label="water level, lowest to highest node")
    ax.plot(x, sections["energy_level_m"], color=ENERGY_COLOUR, lw=1.0, ls="--", label="energy level")
    ax.plot(x, water, color=WATER_COLOUR, lw=2.0, label="water level (mean)")
    ax.plot(x, bed, color=BED_COLOUR, lw=2.0, label="deepest bed (mean level − deepest water)")
    if section_x is not None:
        ax.axvline(section_x, color="0.4", lw=0.8, ls=":")
    ax.set_xlabel("distance along the middle grid line (m)")
    ax.set_ylabel("level (m)")
    time = float(sections["time_s"][0]) if "time_s" in sections else 0.0
    if time > 0.0:
        note += ", t = %g s" % time
    ax.set_title("Long profile (sections.csv%s)" % note, fontsize=9)
    ax.legend(fontsize=7, loc="best")
    ax.tick_params(labelsize=8)


def cross_section(ax, block, column, speed_label):
    """Bed, water surface and speed across cell column `column` (0-based point column)."""
    xy = block.points[0, :, column, :2]
    s = np.concatenate([[0.0], np.cumsum(np.hypot(*np.diff(xy, axis=0).T))])
    z = block.points[:, :, column, 2]
    bed, surface = z[0], z[-1]
    if block.vectors is not None:
        speed = np.hypot(block.vectors[:, :, column, 0], block.vectors[:, :, column, 1])
        if block.nz > 2:
            mesh = ax.pcolormesh(np.broadcast_to(s, z.shape), z, speed, shading="gouraud", cmap=plt.get_cmap("viridis", COLOUR_STEPS), rasterized=True)
            bar = ax.figure.colorbar(mesh, cax=ax.bar_axes)
            bar.set_label("horizontal speed (m/s)", fontsize=8)
            bar.ax.tick_params(labelsize=7)
        else:
            ax.bar_axes.set_visible(False)
            ax.fill_between(s, bed, surface, color="#c6dbef", lw=0)
            twin = ax.twinx()
            twin.plot(s, speed[-1], color="black", lw=1.2)
            twin.set_ylim(0.0, 1.25 * max(float(np.max(speed[-1])), 1e-6))
            twin.set_ylabel(speed_label + " (m/s), black line", fontsize=8)
            twin.tick_params(labelsize=8)
    ax.plot(s, surface, color=WATER_COLOUR, lw=2.0, label="water surface")
    ax.plot(s, bed, color=BED_COLOUR, lw=2.0, label="bed")
    room = 0.12 * max(float(np.max(surface - bed)), 1e-3)
    ax.set_ylim(float(np.min(bed)) - room, float(np.max(surface)) + 2.0 * room)
    ax.set_xlabel("distance across from the j = 1 bank (m)")
    ax.set_ylabel("level (m)")
    ax.set_title("Cross-section at cell column i = %d" % (column + 1), fontsize=9)
    ax.legend(fontsize=7, loc="upper right")
    ax.tick_params(labelsize=8)


def lay_out(rows, wide):
    """The figure and its axes, by name, for rows of (height in inches,
    names): a panel alone in its row of a wide layout spans the width; every
    panel but the long profile has the place of a colour bar (`bar_axes`) at
    its right."""
    width, height = FIGURE_WIDTH_IN, TITLE_IN + sum(h for h, _ in rows) + 0.1
    fig = plt.figure(figsize=(width, height))
    axes = {}
    top = height - TITLE_IN
    for row_height, names in rows:
        bottom = top - row_height
        for c, name in enumerate(names):
            full = len(names) == 1 and (wide or name == "notes")
            x0, span = (0.0, width) if full else (c * width / 2, width / 2)
            if name == "notes":
                ax = fig.add_axes([(x0 + 0.2) / width, bottom / height, (span - 0.4) / width, (row_height - 0.05) / height])
                ax.set_axis_off()
            else:
                right = 0.35 if name == "long profile" else RIGHT_IN
                box = [x0 + LEFT_IN, bottom + BELOW_IN, span - LEFT_IN - right, row_height - ABOVE_IN - BELOW_IN]
                ax = fig.add_axes([box[0] / width, box[1] / height, box[2] / width, box[3] / height])
                if name != "long profile":
                    ax.bar_axes = fig.add_axes([(box[0] + box[2] + 0.12) / width, box[1] / height, 0.14 / width, box[3] / height])
            axes[name] = ax
        top = bottom
    return fig, axes


def make_picture(folder, column=None, out=None, dpi=DEFAULT_DPI):
    """Draws the case in `folder`; returns (path of the picture, panel boxes)."""
    folder = os.path.abspath(folder)
    if not os.path.isdir(folder):
        raise CaseError("%s is not a folder" % folder)
    main = find_plot_file(folder)
    if main is None:
        raise CaseError("%s holds no VTK plot file (ParaView3.vtk, ParaView2.vtk, pav3_NNNNN.vtk or pav2_NNNNN.vtk): "
                        "F 48 10 or F 48 11 in control writes one" % folder)
    control = read_control(folder)
    notes = []
    first = read_vtk(os.path.join(folder, main))
    sides = side_block_files(folder, main)
    if sides:
        blocks = [first] + [read_vtk(os.path.join(folder, name)) for name in sides]
    else:
        blocks = split_single_file(first, control)
    kind = "3D" if first.nz > 2 else "bed and surface"
    source = "%s (%s%s)" % (main, kind, ", %d blocks" % len(blocks) if len(blocks) > 1 else "")
    if sides:
        source += " with " + ", ".join(sides)
    title = run_title(first.title, control["title"])

    speeds = [plan_speed(b) for b in blocks]
    have_speed = all(s is not None for s in speeds)
    have_shear = all("Bed_shear" in b.scalars for b in blocks)
    change = bed_change_of_grid(folder)
    change_label = None
    if change is not None:
        if np.nanmax(np.abs(change[2])) > 0.0:
            change_label = "bed change, koordina.new − koordina (m)"
        else:
            change = None
    if change is None and all("Bed_movement" in b.scalars for b in blocks):
        change_label = "bed movement of the last step (m)"
    if not have_speed:
        notes.append("no speed: the plot file holds no velocities")
    if not have_shear:
        notes.append("no bed shear in this case (plot variable m of G 24 writes it)")
    if change_label is None:
        notes.append("no bed change in this case (no koordina.new, no Bed_movement)")

    sections = read_sections(folder)
    profile_note = ""
    if sections is not None and control["joints"]:
        keep = sections["i"] <= control["joints"][0]
        sections = {k: v[keep] for k, v in sections.items()}
        profile_note = ", main block"
    if sections is None or len(sections["x_m"]) < 2:
        notes.append("no long profile: no sections.csv in the case folder")
        sections = None

    main_block = blocks[0]
    if column is None:
        column = main_block.nx // 2
    else:
        column -= 1
        if not 0 <= column < main_block.nx:
            raise CaseError("--i %d is outside the main block's cell columns 1 ... %d" % (column + 1, main_block.nx))
    section_x = None
    if sections is not None:
        # Cell column i lies between node lines i - 1 and i.
        at = [r for r in range(len(sections["i"])) if int(sections["i"][r]) in (column, column + 1)]
        if at:
            section_x = float(np.mean(sections["x_m"][at]))

    plans = []
    if have_speed:
        plans.append("speed")
    plans.append("depth")
    if have_shear:
        plans.append("bed shear")
    if change_label is not None:
        plans.append("bed change")
    components = sorted(int(m.group(1)) for name in first.scalars for m in [QUALITY.match(name)] if m)
    components = [c for c in components if all("Water_Quality_%d" % c in b.scalars for b in blocks)][:MAX_COMPONENTS]
    plans += ["quality %d" % c for c in components]

    # A long river gets plan maps the width of the picture, one under the
    # other; a compact one two maps a row.
    extent = plan_extent(blocks)
    span_x, span_y = 1.04 * (extent[1] - extent[0]), 1.04 * (extent[3] - extent[2])
    wide = span_y < 0.45 * span_x
    plan_w = (FIGURE_WIDTH_IN if wide else FIGURE_WIDTH_IN / 2) - LEFT_IN - RIGHT_IN
    plan_h = float(np.clip(plan_w * span_y / max(span_x, 1e-9), 1.3 if wide else 2.6, 3.6 if wide else 5.5))
    pixels_per_m = dpi * min(plan_w / max(span_x, 1e-9), plan_h / max(span_y, 1e-9))
    per_row = 1 if wide else 2
    rows = [(plan_h + ABOVE_IN + BELOW_IN, plans[r:r + per_row]) for r in range(0, len(plans), per_row)]
    rows.append((2.6 + ABOVE_IN + BELOW_IN, ["long profile", "cross-section"]))
    if notes:
        if not wide and len(plans) % 2 == 1:
            rows[len(plans) // 2][1].append("notes")
        else:
            rows.append((0.2 * len(notes) + 0.1, ["notes"]))
    fig, axes = lay_out(rows, wide)
    fig.suptitle("%s — %s\n%s" % (os.path.basename(folder), title, source), fontsize=10)

    plan_x = [b.points[0, ..., 0] for b in blocks]
    plan_y = [b.points[0, ..., 1] for b in blocks]
    if have_speed:
        ax = axes["speed"]
        draw_field(ax, [(x, y, s[0]) for x, y, s in zip(plan_x, plan_y, speeds)], speeds[0][3] + " (m/s)", "viridis")
        draw_arrows(ax, blocks, speeds, pixels_per_m)
        line = main_block.points[0, :, column, :2]
        ax.plot(line[:, 0], line[:, 1], color="red", lw=1.0)
        ax.set_title("%s (m/s) with arrows; red: the cross-section" % speeds[0][3].capitalize(), fontsize=9)
    ax = axes["depth"]
    draw_field(ax, [(x, y, depth(b)) for x, y, b in zip(plan_x, plan_y, blocks)], "depth (m)", "Blues")
    ax.set_title("Water depth (m)", fontsize=9)
    if have_shear:
        ax = axes["bed shear"]
        draw_field(ax, [(inner(x), inner(y), inner(b.scalars["Bed_shear"][0])) for x, y, b in zip(plan_x, plan_y, blocks)], "bed shear (N/m²)", "magma")
        ax.set_title("Bed shear stress (N/m²)", fontsize=9)
    if change_label is not None:
        ax = axes["bed change"]
        if change is not None:
            meshes = list(zip(*[split_nodes(a, control) for a in change]))
        else:
            meshes = [(inner(x), inner(y), inner(b.scalars["Bed_movement"][0])) for x, y, b in zip(plan_x, plan_y, blocks)]
        draw_field(ax, meshes, change_label, "RdBu", symmetric=True)
        ax.set_title("Bed change: blue deposition, red erosion (m)", fontsize=9)
    for c in components:
        ax = axes["quality %d" % c]
        name = "Water_Quality_%d" % c
        averaged = [column_mean(b, b.scalars[name]) for b in blocks]
        where = "depth-averaged" if averaged[0][1] else "in the top cell"
        draw_field(ax, [(x, y, a) for x, y, (a, _) in zip(plan_x, plan_y, averaged)], "component %d (units of its G 17 inflow)" % c, "YlOrRd")
        ax.set_title("Water-quality component %d, %s" % (c, where), fontsize=9)
    for name in plans:
        plan_axes(axes[name], extent)

    if sections is not None:
        long_profile(axes["long profile"], sections, section_x, profile_note)
    else:
        axes["long profile"].set_axis_off()
    cross_section(axes["cross-section"], main_block, column, speeds[0][3] if have_speed else "speed")
    if notes:
        axes["notes"].text(0.0, 1.0, "\n".join("Not shown: " + n for n in notes), va="top", fontsize=8, transform=axes["notes"].transAxes)

    # One drawing gives both the pixels and the places of the panels in them.
    fig.set_dpi(dpi)
    fig.canvas.draw()
    pixels = np.asarray(fig.canvas.buffer_rgba())
    height_px = pixels.shape[0]
    boxes = {}
    for name, ax in axes.items():
        if name == "notes" or (name == "long profile" and sections is None):
            continue
        e = ax.get_window_extent()
        boxes[name] = [int(e.x0), int(height_px - e.y1), int(e.x1), int(height_px - e.y0)]
    out_dir = os.path.abspath(out) if out else folder
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, PICTURE)
    matplotlib.image.imsave(path, pixels, format="png", pil_kwargs={"optimize": True},
                            metadata={"Title": "%s — %s" % (os.path.basename(folder), title), "Source": source,
                                      "Panels": json.dumps({"boxes": boxes, "blocks": len(blocks), "notes": notes})})
    plt.close(fig)
    return path, boxes


def main(argv):
    parser = argparse.ArgumentParser(description="Quick-look picture (PNG) of a finished ZEFRA case folder.")
    parser.add_argument("folder", help="the case folder, with the plot file the run wrote")
    parser.add_argument("--i", type=int, default=None, dest="column",
                        help="cell column of the cross-section (between node lines i-1 and i; default the middle)")
    parser.add_argument("--out", default=None, help="folder for %s (default: the case folder)" % PICTURE)
    parser.add_argument("--dpi", type=int, default=DEFAULT_DPI, help="resolution (default %d)" % DEFAULT_DPI)
    args = parser.parse_args(argv)
    try:
        path, _ = make_picture(args.folder, args.column, args.out, args.dpi)
    except CaseError as e:
        print("quicklook: %s" % e, file=sys.stderr)
        return 1
    print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
