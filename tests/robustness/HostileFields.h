#pragma once

#include <QString>
#include <QVector>
#include <functional>

#include "DatasetFiles.h"

// Datasets that hold what a simulation may write but nobody hopes for: values
// that are not numbers, infinite or enormous in some or all nodes, and grids
// of one row, one column or one node, with repeated coordinates, with no
// extent, with an extent beyond the float range, or off a rectilinear lattice.
// Every one of them is a valid file pair that Dataset::load accepts.
struct HostileField
{
    // What is specified for the field besides the checks made on every one.
    enum Expectation
    {
        NoSpecialExpectation = 0,
        NoSeededPoints = 1,         // every trace ends before storing a point
        NoEvenPoints = 2,           // every evenly spaced candidate is rejected
        SeededLinesStayPut = 4,     // each line is one point, stored at most twice
        UnitDirections = 8,         // every vector texel holds a unit direction
    };

    QString name;
    DatasetFiles files;
    // Rewrites node records of the written grid file, for grids whose nodes
    // do not all sit on the lattice of xs and ys.
    std::function<void(const QString &gridPath)> patchGrid;
    int expectations = NoSpecialExpectation;
};

QVector<HostileField> hostileFields();
// The field of that name; an empty name when there is none.
HostileField hostileField(const QString &name);

// A grid file that the loader refuses, with the error lines it must write.
struct RefusedGrid
{
    QString name;
    DatasetFiles files;
    std::function<void(const QString &gridPath)> patchGrid;
    // Standard error after loading, with "%1" standing for the grid path.
    QString errorLines;
};

QVector<RefusedGrid> refusedGrids();
