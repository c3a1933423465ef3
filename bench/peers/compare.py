#!/usr/bin/python3
"""Places evenly spaced streamlines on the same fields with this program
(ondrevo_placement_run), VTK (vtk_place.py) and @anvaka/streamlines
(anvaka_place.js), and prints one table that holds them side by side.

compare.py PLACEMENT_RUN [--size N] [--dsep D] [--step S] [--reps R] [--fields a,b]

Every placer gets the same node velocities, the same first seed, DSep, DTest
= DSep / 2 and step; the measures below are taken from the lines each one
wrote, in node coordinates, all in the same way:
- time: median wall-clock time of the placement alone (field already in memory);
- coverage: share of the field's nodes within DSep of a point of some line;
- crowding: share of line points closer than DSep / 2 to another line (its
  points, the line taken at half-unit spacing);
- angle: mean angle, in degrees, between each line segment and the field's
  direction (bilinear between the nodes) at the segment's midpoint.
"""
import argparse
import os
import subprocess
import sys
import tempfile

import numpy
from scipy.spatial import cKDTree

HERE = os.path.dirname(os.path.abspath(__file__))


def read_lines(path):
    lines, current, millis = [], [], None
    with open(path) as f:
        for text in f:
            text = text.strip()
            if text.startswith("#"):
                millis = float(text[1:])
            elif not text:
                if len(current) >= 2:
                    lines.append(numpy.array(current))
                current = []
            else:
                current.append([float(v) for v in text.split()])
    if len(current) >= 2:
        lines.append(numpy.array(current))
    return millis, lines


def bilinear(uv, n, p):
    x = numpy.clip(p[:, 0], 0.0, n - 1.0)
    y = numpy.clip(p[:, 1], 0.0, n - 1.0)
    i = numpy.minimum(numpy.floor(x).astype(int), n - 2)
    j = numpy.minimum(numpy.floor(y).astype(int), n - 2)
    fx = (x - i)[:, None]
    fy = (y - j)[:, None]
    a = uv[j, i]
    b = uv[j, i + 1]
    c = uv[j + 1, i]
    d = uv[j + 1, i + 1]
    return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy


def mean_angle(uv, n, lines):
    segments = [numpy.stack([line[:-1], line[1:]], axis=1) for line in lines]
    s = numpy.concatenate(segments)
    middle = 0.5 * (s[:, 0] + s[:, 1])
    along = s[:, 1] - s[:, 0]
    inside = numpy.all((middle >= 0.0) & (middle <= n - 1.0), axis=1)
    middle, along = middle[inside], along[inside]
    field = bilinear(uv, n, middle)
    cross = numpy.abs(along[:, 0] * field[:, 1] - along[:, 1] * field[:, 0])
    dot = numpy.abs(numpy.sum(along * field, axis=1))
    usable = (numpy.hypot(*along.T) > 0) & (numpy.hypot(*field.T) > 0)
    # A line may run against the flow (its upstream half): the angle between
    # the two directions, whichever way each points.
    return float(numpy.degrees(numpy.arctan2(cross[usable], dot[usable])).mean())


def coverage(n, lines, dsep):
    points = numpy.concatenate(lines)
    tree = cKDTree(points)
    grid = numpy.stack(numpy.meshgrid(numpy.arange(n), numpy.arange(n)), axis=-1).reshape(-1, 2)
    distance, _ = tree.query(grid, distance_upper_bound=dsep)
    return float(numpy.mean(distance <= dsep))


def crowding(lines, dsep):
    dense, owner = [], []
    for k, line in enumerate(lines):
        pieces = [line[:1]]
        for a, b in zip(line[:-1], line[1:]):
            count = max(int(numpy.ceil(numpy.hypot(*(b - a)) / 0.5)), 1)
            t = (numpy.arange(1, count + 1) / count)[:, None]
            pieces.append(a + (b - a) * t)
        piece = numpy.concatenate(pieces)
        dense.append(piece)
        owner.append(numpy.full(len(piece), k))
    dense = numpy.concatenate(dense)
    owner = numpy.concatenate(owner)
    tree = cKDTree(dense)
    crowded = 0
    total = 0
    for k, line in enumerate(lines):
        near = tree.query_ball_point(line, 0.5 * dsep)
        for found in near:
            total += 1
            if numpy.any(owner[found] != k):
                crowded += 1
    return crowded / total if total else 0.0


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if result.returncode != 0:
        sys.stderr.write("+ '%s' failed:\n%s" % (" ".join(command), result.stderr))
        sys.exit(1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("placement_run")
    parser.add_argument("--size", type=int, default=512)
    parser.add_argument("--dsep", type=int, default=5)
    parser.add_argument("--step", type=float, default=3.0)
    parser.add_argument("--reps", type=int, default=5)
    parser.add_argument("--fields", default="gyre,saddle,cells")
    parser.add_argument("--modes", default="rk2,euler")
    args = parser.parse_args()
    n = args.size
    # Off every critical point of the fields, so that each placer starts a line there.
    seed = "%f,%f" % (0.3 * (n - 1), 0.6 * (n - 1))
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        for field in args.fields.split(","):
            results = {}
            for mode in args.modes.split(","):
                print("- Placing on the %s field, %d x %d nodes: ondrevo (%s) ..." % (field, n, n, mode), flush=True)
                run([args.placement_run, "--field", field, "--size", str(n), "--dsep", str(args.dsep), "--step",
                     str(args.step), "--seed", seed, "--mode", mode, "--reps", str(args.reps), folder])
                os.replace(os.path.join(folder, field + ".ours.lines"), os.path.join(folder, "%s.%s.lines" % (field, mode)))
                results["ondrevo " + mode] = os.path.join(folder, "%s.%s.lines" % (field, mode))
            nodes = os.path.join(folder, field + ".nodes")
            peer_arguments = [nodes, str(n), str(args.dsep), str(args.step), seed, str(args.reps)]
            print("- ... VTK ...", flush=True)
            results["VTK (RK2)"] = os.path.join(folder, field + ".vtk.lines")
            run(["/usr/bin/python3", os.path.join(HERE, "vtk_place.py")] + peer_arguments + [results["VTK (RK2)"]])
            print("- ... @anvaka/streamlines ...", flush=True)
            results["anvaka (RK4)"] = os.path.join(folder, field + ".anvaka.lines")
            run(["node", os.path.join(HERE, "anvaka_place.js")] + peer_arguments + [results["anvaka (RK4)"]])

            uv = numpy.fromfile(nodes, dtype="<f4").reshape(n, n, 2)
            measured = {}
            for name, path in results.items():
                millis, lines = read_lines(path)
                measured[name] = (millis, len(lines), coverage(n, lines, args.dsep), crowding(lines, args.dsep),
                                  mean_angle(uv, n, lines))
            slowest_peer = min(measured["VTK (RK2)"][0], measured["anvaka (RK4)"][0])
            for name, (millis, count, covered, crowded, angle) in measured.items():
                ratio = slowest_peer / millis if name.startswith("ondrevo") else None
                rows.append((field, name, millis, ratio, count, covered, crowded, angle))

    print()
    print("Evenly spaced placement, %d x %d nodes, DSep %d, DTest %g, step %g, first seed (%s)"
          % (n, n, args.dsep, 0.5 * args.dsep, args.step, seed))
    header = "%-8s %-14s %10s %14s %7s %9s %9s %9s" % ("field", "placer", "time ms", "x faster¹", "lines",
                                                     "coverage", "crowding", "angle °")
    print(header)
    print("-" * len(header))
    for field, name, millis, ratio, count, covered, crowded, angle in rows:
        print("%-8s %-14s %10.1f %14s %7d %9.3f %9.3f %9.3f" % (
            field, name, millis, "%.1f" % ratio if ratio else "", count, covered, crowded, angle))
    print("¹ the faster peer's time over ours")
    print()
    print("- Placement comparison done.")


if __name__ == "__main__":
    main()
