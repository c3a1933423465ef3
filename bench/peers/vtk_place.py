#!/usr/bin/python3
"""VTK's evenly spaced streamlines (vtkEvenlySpacedStreamlines2D) on a field
written by ondrevo_placement_run: a benchmark peer, never part of the program.

vtk_place.py NODES N DSEP STEP SEEDX,SEEDY REPS OUT
Writes OUT: "# time_ms" (median wall-clock time of REPS placements), then one
point "x y" per line in node coordinates, a blank line between lines."""
import sys
import time

import numpy
from vtkmodules.util import numpy_support
from vtkmodules.vtkCommonCore import vtkIdList
from vtkmodules.vtkCommonDataModel import vtkDataObject, vtkRectilinearGrid
from vtkmodules.vtkFiltersFlowPaths import vtkEvenlySpacedStreamlines2D, vtkStreamTracer


def main():
    nodes, n, dsep, step, seed, reps, out = sys.argv[1:8]
    n, dsep, step, reps = int(n), float(dsep), float(step), int(reps)
    seed_x, seed_y = (float(v) for v in seed.split(","))
    uv = numpy.fromfile(nodes, dtype="<f4").reshape(n, n, 2).astype(numpy.float64)
    # VTK 9.1 crashes when a line runs along the very edge of its grid (a wall
    # of the double gyre) and when it places on an image (vtkImageData): it
    # gets a rectilinear grid one node wider on every side, the velocities
    # there extrapolated linearly from the two nodes inside.
    padded = numpy.pad(uv, ((1, 1), (1, 1), (0, 0)), mode="reflect", reflect_type="odd")
    vectors = numpy.zeros(((n + 2) * (n + 2), 3))
    vectors[:, :2] = padded.reshape(-1, 2)
    coordinates = numpy.arange(-1, n + 1, dtype=numpy.float64)
    grid = vtkRectilinearGrid()
    grid.SetDimensions(n + 2, n + 2, 1)
    grid.SetXCoordinates(numpy_support.numpy_to_vtk(coordinates, deep=True))
    grid.SetYCoordinates(numpy_support.numpy_to_vtk(coordinates, deep=True))
    grid.SetZCoordinates(numpy_support.numpy_to_vtk(numpy.zeros(1), deep=True))
    array = numpy_support.numpy_to_vtk(vectors, deep=True)
    array.SetName("velocity")
    grid.GetPointData().AddArray(array)
    grid.GetPointData().SetActiveVectors("velocity")

    millis = []
    for _ in range(reps):
        placer = vtkEvenlySpacedStreamlines2D()
        placer.SetInputData(grid)
        placer.SetInputArrayToProcess(0, 0, 0, vtkDataObject.FIELD_ASSOCIATION_POINTS, "velocity")
        placer.SetStartPosition(seed_x, seed_y, 0.0)
        placer.SetIntegrationStepUnit(vtkStreamTracer.LENGTH_UNIT)
        placer.SetInitialIntegrationStep(step)
        placer.SetSeparatingDistance(dsep)
        placer.SetSeparatingDistanceRatio(0.5)
        placer.SetClosedLoopMaximumDistance(0.5 * step)
        placer.SetMaximumNumberOfSteps(4 * n * n)
        placer.SetIntegratorTypeToRungeKutta2()
        start = time.perf_counter()
        placer.Update()
        millis.append((time.perf_counter() - start) * 1000.0)
    millis.sort()

    output = placer.GetOutput()
    points = numpy_support.vtk_to_numpy(output.GetPoints().GetData()) if output.GetPoints() else None
    lines = output.GetLines()
    ids = vtkIdList()
    lines.InitTraversal()
    # VTK writes the two halves of a line as two cells that start at its seed;
    # they are joined into one line, as the other placers write it.
    halves = []
    while lines.GetNextCell(ids):
        halves.append(numpy.array([points[ids.GetId(k)][:2] for k in range(ids.GetNumberOfIds())]))
    joined = []
    k = 0
    while k < len(halves):
        line = halves[k]
        if k + 1 < len(halves) and len(line) and len(halves[k + 1]) and numpy.array_equal(line[0], halves[k + 1][0]):
            line = numpy.concatenate([halves[k + 1][::-1], line[1:]])
            k += 1
        joined.append(line)
        k += 1
    with open(out, "w") as f:
        f.write("# %f\n" % millis[len(millis) // 2])
        for line in joined:
            if len(line) < 2:
                continue
            for p in line:
                f.write("%.6f %.6f\n" % (p[0], p[1]))
            f.write("\n")


if __name__ == "__main__":
    main()
