#pragma once

#include "formats/netcdf/NetcdfSchema.h"

#include <string>
#include <vector>

// The part each dimension of a variable plays, as the CF conventions tell
// it: the grid's x and y, the time, the level, further dimensions shown at
// index 0. Decided from the dimensions' coordinates (the coordinate variable
// of the dimension's name, or a one-dimensional variable the variable's
// `coordinates` attribute names), in this order:
//   - x and y by the coordinate's units (degrees_east, degrees_north, …),
//     standard_name (longitude, grid_longitude, projection_x_coordinate, …)
//     or axis (X, Y);
//   - time by units "… since …", axis T, standard_name time, the name time,
//     or the record (unlimited) dimension, unless its coordinate says it is
//     a level: axis Z, a `positive` attribute, units of pressure or length;
//   - x and y still missing by the dimension names (x, lon, longitude, …,
//     y, lat, …), then as the last two dimensions left (…, y, x), never the
//     time and never a dimension whose coordinate says it is vertical;
//   - of the further dimensions longer than one, the first is the level and
//     the others are shown at index 0. Dimensions of length one play no
//     part: variables that differ only in them lie on the same grid.
struct DimensionRoles
{
    // Dimension indices into NetcdfSchema::dimensions; -1 for none.
    int x = -1;
    int y = -1;
    int time = -1;
    int level = -1;
    std::vector<int> fixed;         // further dimensions longer than one, after the level
    // The variables holding the coordinates of x, y, time and level; -1:
    // none (index coordinates).
    int xCoordinate = -1;
    int yCoordinate = -1;
    int timeCoordinate = -1;
    int levelCoordinate = -1;
    // Why the variable has no x and y (fewer than two dimensions besides
    // the time, or two that cannot be told apart); empty when it has them.
    std::string problem;

    // The roles of the dimensions of schema.variables[variable].
    static DimensionRoles of(const NetcdfSchema &schema, int variable);

    // The coordinate variable of dimension for variable: a one-dimensional
    // numeric variable on it that the variable's `coordinates` attribute
    // names, else the dimension's own coordinate variable; -1 when neither.
    static int coordinateOf(const NetcdfSchema &schema, const NetcdfVariable &variable, int dimension);

    bool hasGrid() const { return problem.empty() && x >= 0 && y >= 0; }
    // Equal for two variables on the same grid with the same further
    // dimensions (those of length one left out); empty without a grid.
    std::string gridSignature(const NetcdfSchema &schema, const NetcdfVariable &variable) const;
    // x and y have at least two nodes each.
    bool hasAreaGrid(const NetcdfSchema &schema) const;
};
