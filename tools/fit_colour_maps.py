#!/usr/bin/python3
"""Writes transfer/ColourMapTables.cpp: the colour-map presets as control points.

Run by hand, once, where Debian's python3-matplotlib is installed; neither the
program nor its build or tests need matplotlib. The published tables are the
256-entry tables matplotlib draws with (entry k at value k / 255).

The editor's colour table has 512 entries; entry j shows the map at value
j / 511. Control points sit on whole columns (so a saved transfer function
keeps them exactly) and hold 8-bit colours; a point is added wherever the
straight line between neighbours would leave the published table, linearly
interpolated, by more than `TOLERANCE` levels of 255 in any channel.
"""

import sys

import numpy as np
from matplotlib import colormaps

# (preset name, matplotlib name, where matplotlib's table comes from)
PRESETS = [
    ("viridis", "viridis", "matplotlib _cm_listed.py: viridis by van der Walt and Smith (CC0)"),
    ("magma", "magma", "matplotlib _cm_listed.py: magma by van der Walt and Smith (CC0)"),
    ("cividis", "cividis", "matplotlib _cm_listed.py: cividis by Nuñez, Anderton and Renslow (CC0)"),
    ("coolwarm", "coolwarm", "matplotlib _cm.py: Moreland's diverging cool-warm map"),
    ("gray", "gray", "matplotlib _cm.py: gray, black to white"),
    ("turbo", "turbo", "matplotlib _cm_listed.py: turbo by Mikhailov, Google LLC (Apache-2.0)"),
]

COLUMNS = 512          # entries of the editor's colour table
LAST = COLUMNS - 1
TOLERANCE = 1.0        # levels of 255


def published(name):
    return colormaps[name](np.linspace(0.0, 1.0, 256))[:, :3] * 255.0


def reference(table, position):
    """The published table linearly interpolated at value position (0..1)."""
    k = np.arange(256) / 255.0
    return np.array([np.interp(position, k, table[:, c]) for c in range(3)]).T


def checked_positions(start, end):
    """Columns start..end and the published entries between them, as values."""
    columns = np.arange(start, end + 1) / LAST
    entries = np.arange(256) / 255.0
    inside = entries[(entries >= start / LAST) & (entries <= end / LAST)]
    return np.union1d(columns, inside)


def fits(table, start, end, colours):
    positions = checked_positions(start, end)
    fraction = (positions * LAST - start) / (end - start)
    line = colours[start] + np.outer(fraction, colours[end] - colours[start])
    return np.max(np.abs(line - reference(table, positions))) <= TOLERANCE


def fit(table):
    colours = np.round(reference(table, np.arange(COLUMNS) / LAST))
    points = [0]
    while points[-1] < LAST:
        start = points[-1]
        end = start + 1
        while end < LAST and fits(table, start, end + 1, colours):
            end += 1
        points.append(end)
    return [(c, *colours[c].astype(int)) for c in points]


def main():
    out = sys.stdout
    out.write("// Written by tools/fit_colour_maps.py from Debian's python3-matplotlib %s;\n"
              % __import__("matplotlib").__version__)
    out.write("// do not edit by hand. Control points: editor column (0..511), red, green, blue.\n\n")
    out.write('#include "transfer/ColourMaps.h"\n\n#include <iterator>\n\nnamespace ColourMapTables {\n\n')
    for preset, source, origin in PRESETS:
        points = fit(published(source))
        out.write("// %s\n" % origin)
        out.write("extern const ColourMapPoint %s[];\n" % preset)
        out.write("extern const int %sSize;\n" % preset)
        out.write("const ColourMapPoint %s[] = {\n" % preset)
        for i in range(0, len(points), 4):
            row = ", ".join("{%d, %d, %d, %d}" % p for p in points[i:i + 4])
            out.write("    %s,\n" % row)
        out.write("};\n")
        out.write("const int %sSize = int(std::size(%s));\n\n" % (preset, preset))
    out.write("} // namespace ColourMapTables\n")


if __name__ == "__main__":
    main()
