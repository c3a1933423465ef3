/*
 * Assigns the roles of a variable's dimensions in passes, each filling only roles that are still
 * -1, so stronger evidence wins over weaker: declared axes, then the time, then dimension names,
 * then position, and last the level and the fixed dimensions. coordinateOf() finds the coordinate
 * variable that the first two passes judge by. The time has to be settled before names and
 * position are tried, or a record dimension could end up as y. gridSignature() and hasAreaGrid()
 * read the finished roles and need the same schema, since roles are indices into it.
 */
#include "formats/netcdf/DimensionRoles.h"

#include "formats/netcdf/CfUnits.h"

#include <algorithm>
#include <initializer_list>
#include <sstream>

namespace {

bool isOneOf(const std::string &text, std::initializer_list<const char *> choices)
{
    for (const char *choice : choices) {
        if (text == choice)
            return true;
    }
    return false;
}

// The names a `coordinates` attribute lists, split at blanks.
std::vector<std::string> listedNames(const std::string &text)
{
    std::vector<std::string> names;
    std::istringstream words(text);
    std::string name;
    while (words >> name)
        names.push_back(name);
    return names;
}

// The group path of a variable named "group/sub/name", with its slash; empty in the root.
std::string groupOf(const std::string &name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

enum class Axis { None, X, Y };

// What a coordinate says of its axis by units, standard name or axis attribute.
Axis declaredAxis(const NetcdfVariable &coordinate)
{
    const std::string units = coordinate.text("units");
    const std::string standard = coordinate.text("standard_name");
    const std::string axis = CfUnits::lower(coordinate.text("axis"));
    if (CfUnits::isLongitude(units) || isOneOf(standard, {"longitude", "grid_longitude", "projection_x_coordinate"})
        || axis == "x")
        return Axis::X;
    if (CfUnits::isLatitude(units) || isOneOf(standard, {"latitude", "grid_latitude", "projection_y_coordinate"})
        || axis == "y")
        return Axis::Y;
    return Axis::None;
}

// The coordinate says the dimension is vertical beyond doubt (length units
// alone may as well be a horizontal axis in metres).
bool saysVertical(const NetcdfVariable &coordinate)
{
    return CfUnits::lower(coordinate.text("axis")) == "z" || coordinate.attribute("positive") != nullptr
        || CfUnits::isPressure(coordinate.text("units"));
}

// Wider than saysVertical(): a length unit keeps a dimension from being the time, yet leaves it
// free to become x or y.
bool saysLevel(const NetcdfVariable &coordinate)
{
    return saysVertical(coordinate) || CfUnits::isLength(coordinate.text("units"));
}

bool saysTime(const NetcdfVariable &coordinate, const NetcdfDimension &dimension)
{
    // The name "time" counts here only with a numeric coordinate; for a dimension without any
    // coordinate, of() tests the name itself.
    return coordinate.text("units").find(" since ") != std::string::npos
        || CfUnits::lower(coordinate.text("axis")) == "t" || coordinate.text("standard_name") == "time"
        || (CfUnits::lower(dimension.name) == "time" && coordinate.isNumeric());
}

} // namespace

int DimensionRoles::coordinateOf(const NetcdfSchema &schema, const NetcdfVariable &variable, int dimension)
{
    const std::string group = groupOf(variable.name);
    for (const std::string &name : listedNames(variable.text("coordinates"))) {
        // A name is looked up in the variable's own group first.
        int k = group.empty() ? -1 : schema.findVariable(group + name);
        if (k < 0)
            k = schema.findVariable(name);
        if (k < 0)
            continue;
        const NetcdfVariable &listed = schema.variables[static_cast<std::size_t>(k)];
        // Two-dimensional longitude and latitude arrays are often listed too. They are passed
        // over, as they give no single value per index of one dimension. The first listed name
        // that fits wins.
        if (listed.isNumeric() && listed.dimensions.size() == 1 && listed.dimensions.front() == dimension)
            return k;
    }
    return schema.coordinateVariable(dimension);
}

DimensionRoles DimensionRoles::of(const NetcdfSchema &schema, int variableIndex)
{
    DimensionRoles roles;
    const NetcdfVariable &variable = schema.variables[static_cast<std::size_t>(variableIndex)];
    const auto coordinate = [&](int d) { return coordinateOf(schema, variable, d); };
    const auto dimension = [&](int d) -> const NetcdfDimension & {
        return schema.dimensions[static_cast<std::size_t>(d)];
    };
    // A variable may use a dimension twice, as a covariance matrix does. Keeping it once prevents
    // the same dimension from becoming both x and y.
    std::vector<int> dims;
    for (int d : variable.dimensions) {
        if (std::find(dims.begin(), dims.end(), d) == dims.end())
            dims.push_back(d);
    }
    for (int d : dims) {
        const int c = coordinate(d);
        if (c < 0)
            continue;
        const Axis axis = declaredAxis(schema.variables[static_cast<std::size_t>(c)]);
        // The first dimension to claim an axis keeps it; a second claimant stays in play for the
        // later passes.
        if (axis == Axis::X && roles.x < 0)
            roles.x = d;
        else if (axis == Axis::Y && roles.y < 0)
            roles.y = d;
    }
    // Indexed by position in dims, not by dimension index. The position pass below reads it to put
    // vertical dimensions last.
    std::vector<bool> vertical(dims.size(), false);
    for (std::size_t p = 0; p < dims.size(); ++p) {
        const int d = dims[p];
        if (d == roles.x || d == roles.y)
            continue;
        const int c = coordinate(d);
        if (c >= 0) {
            const NetcdfVariable &values = schema.variables[static_cast<std::size_t>(c)];
            vertical[p] = saysVertical(values);
            // A level is never the time, even when it is the record dimension: an unlimited depth
            // in metres stops here.
            if (saysLevel(values))
                continue;
            // An unlimited dimension is taken as the time even if its coordinate says nothing
            // about time. Only the first one that qualifies gets the role.
            if (roles.time < 0 && (saysTime(values, dimension(d)) || dimension(d).unlimited))
                roles.time = d;
        } else if (roles.time < 0 && (dimension(d).unlimited || CfUnits::lower(dimension(d).name) == "time")) {
            roles.time = d;
        }
    }
    // Names are weaker evidence than coordinates, so they only fill gaps. The time is skipped to
    // keep one dimension from holding two roles.
    for (int d : dims) {
        const std::string name = CfUnits::lower(dimension(d).name);
        if (d == roles.time || d == roles.x || d == roles.y)
            continue;
        if (roles.x < 0 && isOneOf(name, {"x", "lon", "longitude", "xc", "nx"}))
            roles.x = d;
        else if (roles.y < 0 && isOneOf(name, {"y", "lat", "latitude", "yc", "ny"}))
            roles.y = d;
    }
    if (roles.x < 0 || roles.y < 0) {
        // The last two of the dimensions left, y before x; a dimension that
        // is vertical by its coordinate only when no other is left.
        std::vector<int> left;
        // Pass 0 leaves vertical dimensions out, pass 1 lets them in. For (lev, station) with
        // nothing else known and lev a pressure, pass 0 finds only station where two are wanted,
        // so pass 1 collects both: x becomes station and y becomes lev. For (a, b, c) without
        // coordinates pass 0 is enough: x is c and y is b.
        for (int pass = 0; pass < 2 && left.size() < 2; ++pass) {
            left.clear();
            for (std::size_t p = 0; p < dims.size(); ++p) {
                const int d = dims[p];
                if (d != roles.time && d != roles.x && d != roles.y && (pass == 1 || !vertical[p]))
                    left.push_back(d);
            }
            // One when only x or only y is missing, so a single plain dimension then suffices and
            // no vertical one is drawn in.
            const std::size_t wanted = (roles.x < 0 ? 1u : 0u) + (roles.y < 0 ? 1u : 0u);
            if (left.size() >= wanted)
                break;
        }
        // x is taken first because it is the last, fastest varying dimension by custom; removing
        // it leaves y the one before.
        if (roles.x < 0 && !left.empty()) {
            roles.x = left.back();
            left.pop_back();
        }
        if (roles.y < 0 && !left.empty())
            roles.y = left.back();
    }
    // On this early return x, y or time may already be set while the coordinate fields are still
    // -1, so test hasGrid() before using any of them.
    if (roles.x < 0 || roles.y < 0) {
        roles.problem = "fewer than two dimensions besides the time";
        return roles;
    }
    // With lev of length 10 and then member of length 5 left over, lev becomes the level and
    // member goes into fixed. In the opposite order member would be the level.
    for (int d : dims) {
        if (d == roles.x || d == roles.y || d == roles.time || dimension(d).length == 1)
            continue;
        if (roles.level < 0)
            roles.level = d;
        else
            roles.fixed.push_back(d);
    }
    roles.xCoordinate = coordinate(roles.x);
    roles.yCoordinate = coordinate(roles.y);
    roles.timeCoordinate = roles.time >= 0 ? coordinate(roles.time) : -1;
    roles.levelCoordinate = roles.level >= 0 ? coordinate(roles.level) : -1;
    return roles;
}

std::string DimensionRoles::gridSignature(const NetcdfSchema &schema, const NetcdfVariable &variable) const
{
    if (!hasGrid())
        return std::string();
    std::vector<int> further;
    for (int d : variable.dimensions) {
        if (d != x && d != y && schema.dimensions[static_cast<std::size_t>(d)].length != 1)
            further.push_back(d);
    }
    // Sorting makes the order of declaration irrelevant. With x = 3, y = 2 and further dimensions
    // 0 (time) and 1 (level), the signature is "3,2:0,1,". The time is part of it unless its
    // length is one.
    std::sort(further.begin(), further.end());
    std::string signature = std::to_string(x) + "," + std::to_string(y) + ":";
    for (int d : further)
        signature += std::to_string(d) + ",";
    return signature;
}

bool DimensionRoles::hasAreaGrid(const NetcdfSchema &schema) const
{
    return hasGrid() && schema.dimensions[static_cast<std::size_t>(x)].length >= 2
        && schema.dimensions[static_cast<std::size_t>(y)].length >= 2;
}
