#!/usr/bin/env python3
"""Writes koordina and timei of the flood example: a straight reach 1 km long
and 20 m wide, bed slope 4e-4, and the flood hydrograph of its inflow."""
import math

L, W, S = 1000.0, 20.0, 4e-4
nx, ny = 41, 5
with open("koordina", "w") as f:
    for i in range(1, nx + 1):
        x = L * (i - 1) / (nx - 1)
        for j in range(1, ny + 1):
            f.write("%d %d %.4f %.4f %.5f\n" % (i, j, x, W * (j - 1) / (ny - 1), 100.0 + S * (L - x)))

def inflow(t):
    """10 m3/s, a flood to 30 m3/s and back over 20 minutes from t = 600 s."""
    if t < 600.0 or t > 1800.0:
        return 10.0
    return 10.0 + 20.0 * math.sin(math.pi * (t - 600.0) / 1200.0) ** 2

with open("timei", "w") as f:
    t = 0.0
    while t <= 4000.0:
        f.write("I %g %.6f 0 0 0\n" % (t, inflow(t)))
        t += 30.0
    # timeo: the discharge through the inflow face, the middle and the
    # outflow face, and the level at the middle and at the outflow face.
    f.write("O 0 5\nf 1 3 2\nf 21 3 2\nf 41 3 2\nz 21 3 6\nz 41 3 6\n")
