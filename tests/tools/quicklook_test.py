#!/usr/bin/env python3
"""tools/quicklook.py against the files zefra writes for a small channel:
its VTK reader, the quantities it derives, the choice of the plot file and
of the side-block files, the bed change of the grid files, the section
table and its refusals.  Usage: quicklook_test.py <path of zefra>.
Exits 77 (skipped) when numpy or matplotlib is missing."""

import json
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import numpy as np
    import matplotlib  # noqa: F401
except ImportError:
    print("numpy or matplotlib is not installed: skipped")
    sys.exit(77)

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
sys.path.insert(0, HERE)
import quicklook  # noqa: E402
from check_quicklook import png_header_and_text  # noqa: E402

ZEFRA = os.path.abspath(sys.argv[1])
X, Y, Z = 11, 6, 6  # node lines of the channel
TITLE = "Quick look at a small channel with a long title"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def close(a, b, tolerance, what):
    difference = float(np.max(np.abs(np.asarray(a) - np.asarray(b))))
    check(difference <= tolerance, "%s: differs by %g" % (what, difference))


def run_channel(folder, plot_kind):
    """The channel with uniform levels (five cells of 20 % of the depth)."""
    with open(os.path.join(folder, "koordina"), "w") as f:
        for i in range(1, X + 1):
            for j in range(1, Y + 1):
                f.write("%d %d %g %g %.6f\n" % (i, j, 10.0 * (i - 1), 2.0 * (j - 1), 100.0 - 0.0005 * 10.0 * (i - 1)))
    with open(os.path.join(folder, "control"), "w") as f:
        f.write("T %s\n" % TITLE)
        f.write("G 1 %d %d %d 1\n" % (X, Y, Z))
        f.write("G 3 0 20 40 60 80 100\n")
        f.write("W 1 35 10.0 101.0\n")
        f.write("K 5 0 0 0 1 0 0\n")
        f.write("G 24 6 y 0 0 z 0 0 v 0 0 V 0 0 m 0 0 D 0 0\n")
        f.write("F 48 %d\n" % plot_kind)
        f.write("F 2 W\n")
    status = subprocess.run([ZEFRA], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    check(status == 1, "zefra ended with status %d in %s" % (status, folder))


def check_3d_file(folder):
    block = quicklook.read_vtk(os.path.join(folder, "ParaView3.vtk"))
    check((block.nx, block.ny, block.nz) == (X + 1, Y + 1, Z + 1), "3D sizes %s" % ((block.nx, block.ny, block.nz),))
    check(block.points.shape == (Z + 1, Y + 1, X + 1, 3), "3D points %s" % (block.points.shape,))
    check(sorted(block.scalars) == sorted(["Depth", "Bed_level", "Water_level", "Horiz_velocity", "Bed_shear", "Depth-averaged_velocity"]),
          "3D scalars %s" % sorted(block.scalars))
    z = block.points[..., 2]
    # Plan positions are the same on every layer; the layers rise.
    close(block.points[..., :2], np.broadcast_to(block.points[0, ..., :2], block.points[..., :2].shape), 1e-6, "plan positions over the layers")
    check(np.all(np.diff(z, axis=0) > 0.0), "3D layers do not rise")
    # The scalars of levels sit on the layers they name (%lg keeps 6 digits).
    for k in range(block.nz):
        close(block.scalars["Bed_level"][k], z[0], 6e-4, "Bed_level on layer %d against the bed points" % k)
        close(block.scalars["Water_level"][k], z[-1], 6e-4, "Water_level on layer %d against the surface points" % k)
    close(quicklook.depth(block), z[-1] - z[0], 2e-5, "Depth against top minus bottom points")
    del block.scalars["Depth"]
    close(quicklook.depth(block), z[-1] - z[0], 1e-9, "depth from the points")
    check(np.all(z[-1] - z[0] > 0.5), "the channel is dry somewhere")
    # The vectors in the order of the points: their horizontal speed is the
    # file's Horiz_velocity on every layer.
    close(np.hypot(block.vectors[..., 0], block.vectors[..., 1]), block.scalars["Horiz_velocity"], 2e-5, "Horiz_velocity against the vectors")
    check(float(np.max(block.vectors[1:-1, 2:-2, 2:-2, 0])) > 0.1, "no flow along the channel")
    # Five cells of a fifth of the depth each, found from the cell centres.
    heights = quicklook.cell_thickness(block)
    check(heights.shape == (Z - 1, Y + 1, X + 1), "cell heights %s" % (heights.shape,))
    close(heights, 0.2 * (z[-1] - z[0]), 2e-5, "cell heights against a fifth of the depth")
    # Equal cells: the depth average from the vectors is the engine's mean of
    # the column (G 24 D).
    engine_mean = block.scalars.pop("Depth-averaged_velocity")[0]
    speed, u, v, label = quicklook.plan_speed(block)
    check(label == "depth-averaged speed", "3D speed label %r" % label)
    close(speed, engine_mean, 2e-5, "depth-averaged speed against the engine's column mean")
    check(float(np.mean(u[2:-2, 2:-2])) > 0.1 and float(np.max(np.abs(v[2:-2, 2:-2]))) < 0.2 * float(np.mean(u[2:-2, 2:-2])),
          "the mean velocity does not run along x")
    check(quicklook.run_title(block.title, TITLE) == TITLE, "title %r from %r" % (quicklook.run_title(block.title, TITLE), block.title))
    check(block.title and TITLE.startswith(block.title), "the plot file's title %r" % block.title)
    check(quicklook.run_title(TITLE[:28], TITLE) == TITLE, "a title the plot file keeps in part is not made whole")
    check(quicklook.run_title(block.title + " (intermediate, iteration 300, not converged)", TITLE) ==
          TITLE + " (intermediate, iteration 300, not converged)", "the note of an intermediate write is lost")
    return block


def check_2d_file(folder, block3):
    block = quicklook.read_vtk(os.path.join(folder, "ParaView2.vtk"))
    check((block.nx, block.ny, block.nz) == (X + 1, Y + 1, 2), "2D sizes %s" % ((block.nx, block.ny, block.nz),))
    close(block.points[0], block3.points[0], 1e-5, "2D bed points against the 3D file")
    close(block.points[1], block3.points[-1], 1e-5, "2D surface points against the 3D file")
    # The layers carry the first and the top cell of the water.
    close(block.vectors[0], block3.vectors[1], 1e-5, "2D bed-layer velocities against the first water cell")
    close(block.vectors[1], block3.vectors[-2], 1e-5, "2D surface-layer velocities against the top cell")
    speed, u, v, label = quicklook.plan_speed(block)
    check(label == "speed of the top cell", "a 3D flow in a two-layer file is labelled %r" % label)
    close(speed, np.hypot(block3.vectors[-2, ..., 0], block3.vectors[-2, ..., 1]), 1e-5, "2D speed against the top cell")
    # A depth-averaged flow has the same velocity in both layers.
    block.vectors[1] = block.vectors[0]
    check(quicklook.plan_speed(block)[3] == "depth-averaged speed", "equal layers are not taken as a depth-averaged flow")


def check_files_found(folder, source):
    os.chdir(folder)
    for name, age in (("ParaView2.vtk", 40), ("pav3_00000.vtk", 30), ("pav3_00002.vtk", 20), ("pav3_00010.vtk", 10),
                      ("pav3_00002_b1.vtk", 10)):
        shutil.copy(source, name)
        os.utime(name, (1e9 - age, 1e9 - age))
    check(quicklook.find_plot_file(folder) == "pav3_00010.vtk", "plot file %s" % quicklook.find_plot_file(folder))
    os.utime("ParaView2.vtk", (1e9, 1e9))
    check(quicklook.find_plot_file(folder) == "ParaView2.vtk", "the newest file is not taken: %s" % quicklook.find_plot_file(folder))
    os.utime("ParaView2.vtk", (1e9 - 40, 1e9 - 40))
    # Side blocks: the same name with _b<n>, shifted here by 500 m in x.
    with open(source) as f:
        lines = f.read().split("\n")
    start = next(n for n, line in enumerate(lines) if line.startswith("POINTS")) + 1
    count = (X + 1) * (Y + 1) * (Z + 1)
    for n in range(start, start + count):
        x, y, z = lines[n].split()
        lines[n] = "%g %s %s" % (float(x) + 500.0, y, z)
    for name in ("pav3_00010_b10.vtk", "pav3_00010_b2.vtk", "pav3_00010_b1.vtk"):
        with open(name, "w") as f:
            f.write("\n".join(lines))
    sides = quicklook.side_block_files(folder, "pav3_00010.vtk")
    check(sides == ["pav3_00010_b1.vtk", "pav3_00010_b2.vtk", "pav3_00010_b10.vtk"], "side blocks %s" % sides)
    shutil.copy(os.path.join(os.path.dirname(source), "control"), "control")
    path, boxes = quicklook.make_picture(folder, column=4)
    _, _, text = png_header_and_text(path)
    panels = json.loads(text["Panels"])
    check(panels["blocks"] == 4, "%d blocks drawn of four files" % panels["blocks"])
    check("Source" in text and "pav3_00010_b10.vtk" in text["Source"], "the picture does not name its files: %s" % text.get("Source"))
    check("bed shear" in boxes and "bed change" not in boxes, "panels %s" % sorted(boxes))
    check(any("no sections.csv" in note for note in panels["notes"]), "no note on the missing section table: %s" % panels["notes"])


def check_single_file_blocks():
    """A file of all blocks (W 3 1 7 ...) is cut after node line 7; the far
    ends of the side block's joint row are put back half a cell beyond the
    row's next points (here 2 m apart: 1 m)."""
    nx, ny = X + 1, 5
    points = np.zeros((2, ny, nx, 3))
    points[..., 0] = np.arange(nx)[None, None, :] * 10.0
    points[..., 1] = np.arange(ny)[None, :, None] * 2.0
    points[1, ..., 2] = 1.0
    points[:, 0, 7, :2] = (300.0, 300.0)
    points[:, -1, 7, :2] = (-300.0, 90.0)
    block = quicklook.Block("all.vtk", "", (nx, ny, 2), points, {"Depth": np.ones((2, ny, nx))}, None)
    blocks = quicklook.split_single_file(block, {"joints": [7], "xnumber": X})
    check([b.nx for b in blocks] == [7, nx - 7], "blocks of %s columns" % [b.nx for b in blocks])
    close(blocks[1].points[:, :, 0, 0], 70.0, 1e-12, "x of the mended joint row")
    close(blocks[1].points[:, :, 0, 1], [1.0, 2.0, 4.0, 6.0, 7.0], 1e-12, "y of the mended joint row")
    check(blocks[0].scalars["Depth"].shape == (2, ny, 7), "scalars are not cut with the points")
    check(len(quicklook.split_single_file(block, {"joints": [7], "xnumber": X + 3})) == 1, "a file of one block is cut")


def check_bed_change(folder):
    os.chdir(folder)
    nodes = [(i, j, 5.0 * (i - 1), 2.0 * (j - 1), 10.0) for i in range(1, 4) for j in range(1, 3)]
    with open("koordina", "w") as f:
        f.writelines("%d %d %g %g %g\n" % n for n in nodes)
    with open("koordina.new", "w") as f:
        f.writelines("%d %d %g %g %g\n" % (i, j, x, y, z + (0.25 if (i, j) == (2, 1) else -0.1 if i == 3 else 0.0)) for i, j, x, y, z in nodes)
    x, y, dz = quicklook.bed_change_of_grid(folder)
    close(dz, [[0.0, 0.25, -0.1], [0.0, 0.0, -0.1]], 1e-12, "bed change [j, i]")
    close(x, [[0.0, 5.0, 10.0], [0.0, 5.0, 10.0]], 1e-12, "x of the bed change")
    with open("koordina.new", "a") as f:
        f.write("4 1 15 0 10\n")
    check(quicklook.bed_change_of_grid(folder) is None, "grids of other nodes are compared")


def check_sections(folder):
    os.chdir(folder)
    header = "time_s,i,x_m,discharge_m3s,level_min_m,level_mean_m,level_max_m,max_depth_m,mean_depth_m,mean_speed_ms,froude,energy_level_m,bed_shear_pa\n"
    with open("sections.csv", "w") as f:
        f.write(header)
        for t, level in ((10, 101.0), (20, 102.0)):
            for i in range(1, 4):
                f.write("%d,%d,%g,10,%g,%g,%g,1.5,1.2,0.5,0.1,%g,2.0\n" % (t, i, 10.0 * (i - 1), level, level, level, level + 0.01))
    sections = quicklook.read_sections(folder)
    close(sections["time_s"], [20, 20, 20], 0.0, "times of the last write")
    close(sections["level_mean_m"], [102.0] * 3, 0.0, "levels of the last write")
    close(sections["x_m"], [0.0, 10.0, 20.0], 0.0, "x of the last write")
    with open("sections.csv", "w") as f:
        f.write(header + "1591.38,1,0,10,101,101,101,1.5,1.2,0.5,0.1,101.01,2.0\n2,2,10,10,101,101,101,1.5,1.2,0.5,0.1,101.01,2.0\n")
    sections = quicklook.read_sections(folder)
    check("time_s" not in sections and len(sections["x_m"]) == 2, "a single write gives %s" % sorted(sections))


def check_refusals(folder, source):
    os.chdir(folder)
    status = quicklook.main([folder])
    check(status == 1, "a folder without a plot file gives status %d" % status)
    with open(source) as f:
        text = f.read()
    with open("ParaView3.vtk", "w") as f:
        f.write(text[:len(text) // 2])
    try:
        quicklook.read_vtk("ParaView3.vtk")
        check(False, "a plot file cut in half is read")
    except quicklook.CaseError as e:
        check("ParaView3.vtk" in str(e), "the message %r does not name the file" % str(e))
    with open("ParaView3.vtk", "w") as f:
        f.write(text.replace("STRUCTURED_GRID", "UNSTRUCTURED_GRID", 1))
    try:
        quicklook.read_vtk("ParaView3.vtk")
        check(False, "an unstructured grid is read")
    except quicklook.CaseError:
        pass
    shutil.copy(source, "ParaView3.vtk")
    check(quicklook.main([folder, "--i", str(X + 5)]) == 1, "a cross-section outside the grid is drawn")
    check(quicklook.main([folder, "--i", "3", "--out", os.path.join(folder, "pictures")]) == 0, "the picture of a good file fails")
    check(os.path.isfile(os.path.join(folder, "pictures", quicklook.PICTURE)), "--out is not followed")


def main():
    root = tempfile.mkdtemp(prefix="quicklook_")
    try:
        folders = {name: os.path.join(root, name) for name in ("3d", "2d", "series", "grids", "refused")}
        for folder in folders.values():
            os.makedirs(folder)
        run_channel(folders["3d"], 10)
        run_channel(folders["2d"], 11)
        block3 = check_3d_file(folders["3d"])
        check_2d_file(folders["2d"], block3)
        source = os.path.join(folders["3d"], "ParaView3.vtk")
        check_files_found(folders["series"], source)
        check_single_file_blocks()
        check_bed_change(folders["grids"])
        check_sections(folders["grids"])
        check_refusals(folders["refused"], source)
    finally:
        os.chdir("/")
        shutil.rmtree(root, ignore_errors=True)
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
