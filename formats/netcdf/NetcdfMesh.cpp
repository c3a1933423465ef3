/*
 * Works out the mesh a field of a netCDF file lies on, resamples it, and later delivers the
 * field's values in that mesh's order. build takes a given grid file first, then a UGRID topology,
 * cells with 'clon' and 'clat', an element table, and last two-dimensional coordinates. The
 * builder that fits hands its Mesh to finish, which makes the shared ResampledMesh. On the way the
 * builders record dimension numbers in massX, massY, cellDimension and nodeDimension, and variable
 * numbers in geometry. fits, location, placesNodes and readValues answer from that state, and
 * turnToEastNorth from the cosines and sines chooseTurning stores, so build has to run before
 * them.
 */
#include "formats/netcdf/NetcdfMesh.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double radians = pi / 180.0;

std::string lower(std::string text)
{
    // std::tolower is undefined for negative arguments, which a plain char above 127 can be, hence
    // the step through unsigned char.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isOneOf(const std::string &text, std::initializer_list<const char *> choices)
{
    for (const char *choice : choices) {
        if (text == choice)
            return true;
    }
    return false;
}

bool endsWith(const std::string &text, const std::string &end)
{
    // The length is tested first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A longitude or latitude variable by its units, standard name or name.
bool isLongitude(const NetcdfVariable &variable)
{
    const std::string units = lower(variable.text("units"));
    const std::string standard = variable.text("standard_name");
    if (isOneOf(units, {"degrees_east", "degree_east", "degree_e", "degrees_e"}) || standard == "longitude")
        return true;
    const std::string name = lower(variable.name);
    // A name alone proves little: 'longwave' contains "lon" too. It counts only with units that
    // begin with "degree", so a flux in W m-2 is passed over.
    return name.find("lon") != std::string::npos && units.find("degree") == 0;
}

bool isLatitude(const NetcdfVariable &variable)
{
    const std::string units = lower(variable.text("units"));
    const std::string standard = variable.text("standard_name");
    if (isOneOf(units, {"degrees_north", "degree_north", "degree_n", "degrees_n"}) || standard == "latitude")
        return true;
    const std::string name = lower(variable.name);
    // The units are needed here as well: 'relative_humidity' contains "lat", and its percent sign
    // keeps it out.
    return name.find("lat") != std::string::npos && units.find("degree") == 0;
}

std::vector<std::string> words(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> result;
    std::string word;
    while (in >> word)
        result.push_back(word);
    return result;
}

std::string quoted(const std::string &name)
{
    return "'" + name + "'";
}

// The two-dimensional variable's values on (y, x), the first entry of any
// dimension before them; false when it lies on other dimensions.
bool readOnGrid(const NetcdfSchema &schema, const NetcdfFile &file, int variable, int y, int x,
                std::vector<double> &values)
{
    // The last two dimensions must be y and then x in that order, so the values come out row by
    // row and can be indexed as j * columns + i. A variable on (x, y) is refused rather than
    // transposed.
    const NetcdfVariable &v = schema.variables[size_t(variable)];
    const size_t rank = v.dimensions.size();
    if (rank < 2 || rank > 3 || v.dimensions[rank - 2] != y || v.dimensions[rank - 1] != x || !v.isNumeric())
        return false;
    std::vector<size_t> start(rank, 0), count(rank, 1);
    // Only the last two counts are widened. A leading dimension keeps start 0 and count 1, which
    // picks its first entry.
    count[rank - 2] = schema.dimensions[size_t(y)].length;
    count[rank - 1] = schema.dimensions[size_t(x)].length;
    std::string error;
    if (!file.readValues(variable, start, count, values, error))
        return false;
    double scale = 1.0, offset = 0.0, fill = 0.0;
    v.number("scale_factor", scale);
    v.number("add_offset", offset);
    const bool hasFill = v.number("_FillValue", fill) || v.number("missing_value", fill);
    for (double &value : values) {
        // The tests look at the stored number, before unpacking, since the fill value is given in
        // that form: with a fill of -999 and a scale of 0.01, a later test would meet -9.99 and
        // miss it. What fails becomes NaN, a point without a usable value.
        if ((hasFill && value == fill) || !std::isfinite(value) || std::abs(value) > 1e10)
            value = NAN;
        else
            value = value * scale + offset;
    }
    return true;
}

// A one-dimensional variable's values, unpacked.
bool readWhole(const NetcdfSchema &schema, const NetcdfFile &file, int variable, std::vector<double> &values)
{
    // Takes a variable of any rank, and the builders use it for two-dimensional tables too. Those
    // arrive flat with the last dimension running fastest, which the index arithmetic of the
    // callers counts on.
    const NetcdfVariable &v = schema.variables[size_t(variable)];
    std::vector<size_t> start(v.dimensions.size(), 0), count;
    for (int d : v.dimensions)
        count.push_back(schema.dimensions[size_t(d)].length);
    std::string error;
    if (!file.readValues(variable, start, count, values, error))
        return false;
    double scale = 1.0, offset = 0.0, fill = 0.0;
    v.number("scale_factor", scale);
    v.number("add_offset", offset);
    const bool hasFill = v.number("_FillValue", fill);
    // The fill value is compared before unpacking, as in readOnGrid. In a connectivity table the
    // resulting NaN marks a corner that is not there.
    for (double &value : values)
        value = hasFill && value == fill ? NAN : value * scale + offset;
    return true;
}

bool inRadians(const NetcdfVariable &variable)
{
    const std::string units = lower(variable.text("units"));
    return units == "radian" || units == "radians" || units == "rad";
}

std::vector<float> toFloats(const std::vector<double> &values, double factor = 1.0)
{
    // The factor is applied in double and only the product is narrowed, so converting radians to
    // degrees loses no more than the final rounding. NaN passes through unchanged.
    std::vector<float> result(values.size());
    for (size_t k = 0; k < values.size(); ++k)
        result[k] = float(values[k] * factor);
    return result;
}

// Names model output gives the table of its elements' nodes.
bool isElementTableName(const std::string &name)
{
    return isOneOf(name, {"nv", "element", "elements", "ele", "tri", "triangles", "face_nodes", "connectivity", "elem"});
}

// Attributes that name a file the mesh lives in.
const char *const gridFileAttributes[] = {"grid_file", "gridfile", "grid_file_uri", "grid_filename", "mesh_file",
                                          "grid_file_name"};

} // namespace

// Maps a staggered dimension to the one its mass points lie on, by guessing the partner's name
// from the known suffixes and names and then demanding a matching length. For example
// 'west_east_stag' of length 101 becomes 'west_east' of length 100, and 'xi_u' of 99 becomes
// 'xi_rho' of 100. A dimension without such a partner is returned as it is, so callers detect
// staggering by comparing the result with what they passed in.
int NetcdfMesh::massDimension(const NetcdfSchema &schema, int dimension)
{
    // A number outside the schema, such as -1 for "none", comes back unchanged instead of indexing
    // the list.
    if (dimension < 0 || size_t(dimension) >= schema.dimensions.size())
        return dimension;
    const std::string name = schema.dimensions[size_t(dimension)].name;
    std::vector<std::string> candidates;
    if (endsWith(name, "_stag"))
        candidates.push_back(name.substr(0, name.size() - 5));
    if (isOneOf(name, {"xi_u", "xi_v", "xi_psi"}))
        candidates.push_back("xi_rho");
    if (isOneOf(name, {"eta_u", "eta_v", "eta_psi"}))
        candidates.push_back("eta_rho");
    // The length test keeps a dimension called just "p1" from producing an empty candidate name.
    if (endsWith(name, "p1") && name.size() > 2)
        candidates.push_back(name.substr(0, name.size() - 2));
    if (isOneOf(name, {"xu", "xv"}))
        candidates.push_back("xt");
    for (const std::string &candidate : candidates) {
        for (size_t d = 0; d < schema.dimensions.size(); ++d) {
            // A matching name is not enough: the lengths may differ by one at most, because
            // readValues can average only neighbouring points. An equal length is accepted too and
            // is read without averaging.
            const size_t length = schema.dimensions[d].length;
            const size_t own = schema.dimensions[size_t(dimension)].length;
            if (schema.dimensions[d].name == candidate && (length + 1 == own || length == own + 1 || length == own))
                return int(d);
        }
    }
    return dimension;
}

std::string NetcdfMesh::gridHeldElsewhere(const NetcdfSchema &schema)
{
    // Attributes are the outer loop, so their order in the list decides which one is reported,
    // whichever variable carries it. An empty result tells build that no variable points to
    // another file.
    for (const char *attribute : gridFileAttributes) {
        for (const NetcdfVariable &variable : schema.variables) {
            const std::string named = variable.text(attribute);
            if (!named.empty())
                return "its grid lives in another file, '" + named + "' (its " + attribute
                     + " attribute); open it with --grid FILE.";
        }
    }
    return std::string();
}

// Judges by the schema alone and reads no values, so it can say yes to a mesh that build later has
// to refuse, for instance when its coordinates cannot be read.
bool NetcdfMesh::hasUnstructuredMesh(const NetcdfSchema &schema)
{
    for (const NetcdfVariable &variable : schema.variables) {
        if (variable.text("cf_role") == "mesh_topology")
            return true;
        if (variable.dimensions.size() == 2 && isElementTableName(lower(variable.name))) {
            // Tables are stored as (element, corner) or (corner, element), so a 3 or 4 on either
            // side counts.
            const size_t a = schema.dimensions[size_t(variable.dimensions[0])].length;
            const size_t b = schema.dimensions[size_t(variable.dimensions[1])].length;
            if (a == 3 || a == 4 || b == 3 || b == 4)
                return true;
        }
    }
    const int clon = schema.findVariable("clon"), clat = schema.findVariable("clat");
    return clon >= 0 && clat >= 0 && schema.variables[size_t(clon)].dimensions.size() == 1;
}

// Tries the kinds of mesh from the most explicit description to the least. NotAMesh means the
// field is left to be handled without a mesh, while Refused comes with a reason to show. The
// caller passes reason in empty, because a text found in it after buildCurvilinear is read as a
// failure.
NetcdfMesh::Outcome NetcdfMesh::build(const NetcdfSchema &schema, const NetcdfFile &file, int field, int partner,
                                      const std::string &gridFile, std::string &reason)
{
    const NetcdfVariable &variable = schema.variables[size_t(field)];
    if (!gridFile.empty()) {
        if (!buildFromGridFile(schema, field, gridFile, reason))
            return Outcome::Refused;
        // Turning works node by node on rows and columns, so it is skipped for meshes of cells or
        // triangles. By now buildFromGridFile has put massX and massY back to the field's own
        // dimensions, which chooseTurning needs to read from the field's file.
        if (partner >= 0 && mesh->mesh().isStructured())
            chooseTurning(schema, file, field, partner);
        return Outcome::Built;
    }

    // UGRID: the field names its mesh topology.
    const int topology = schema.findVariable(variable.text("mesh"));
    if (topology >= 0 && schema.variables[size_t(topology)].text("cf_role") == "mesh_topology")
        return buildUgrid(schema, file, field, topology, reason) ? Outcome::Built : Outcome::Refused;

    // Unstructured cells or nodes: one spatial dimension with 1-D coordinates.
    for (int d : variable.dimensions) {
        // The field must share the very dimension 'clon' lies on. A field of the same file on
        // other dimensions goes on to the later tests.
        const int clon = schema.findVariable("clon"), clat = schema.findVariable("clat");
        if (clon >= 0 && clat >= 0 && schema.variables[size_t(clon)].dimensions == std::vector<int>{d})
            return buildIcon(schema, file, d, clon, clat, reason) ? Outcome::Built : Outcome::Refused;
    }
    for (int d : variable.dimensions) {
        // A dimension with a coordinate variable of its own is an axis, such as time or depth, and
        // not a list of nodes.
        if (schema.coordinateVariable(d) >= 0)
            continue;
        std::string tableReason;
        if (buildElementTable(schema, file, d, tableReason))
            return Outcome::Built;
        if (!tableReason.empty()) {
            reason = tableReason;
            return Outcome::Refused;
        }
    }

    if (variable.dimensions.size() < 2)
        return Outcome::NotAMesh;
    // The last two dimensions are taken as y and x and mapped to the mass points, since that is
    // where the coordinates are looked for: a field on (south_north, west_east_stag) is placed by
    // the coordinates on (south_north, west_east).
    const int y = massDimension(schema, variable.dimensions[variable.dimensions.size() - 2]);
    const int x = massDimension(schema, variable.dimensions[variable.dimensions.size() - 1]);
    const bool staggered = y != variable.dimensions[variable.dimensions.size() - 2]
                        || x != variable.dimensions[variable.dimensions.size() - 1];
    // These are set before buildCurvilinear is called, because it looks for coordinates on exactly
    // this pair of dimensions.
    massX = x;
    massY = y;

    // One-dimensional axes (rotated poles and projections included: GridMapping
    // places those) make a rectilinear grid.
    if (schema.coordinateVariable(x) >= 0 && schema.coordinateVariable(y) >= 0 && !staggered) {
        return Outcome::NotAMesh;
    } else if (!buildCurvilinear(schema, file, variable.text("coordinates"), reason)) {
        // buildCurvilinear returns false in two ways: with a reason when it found coordinates it
        // could not use, and without one when it found none. Only the second lets the search go
        // on.
        if (!reason.empty())
            return Outcome::Refused;
        // No coordinates here: perhaps in a file of their own.
        reason = gridHeldElsewhere(schema);
        if (!reason.empty())
            return Outcome::Refused;
        return Outcome::NotAMesh;
    }
    // Only reports what readValues will do later. The partner is compared as well because u may
    // lie on the mass points along y while v is staggered there, so that the two have different
    // dimensions.
    if (staggered || (partner >= 0 && schema.variables[size_t(partner)].dimensions != variable.dimensions)) {
        std::cout << "- Staggered velocity: '" << variable.name << "'"
                  << (partner >= 0 ? " and '" + schema.variables[size_t(partner)].name + "'" : std::string())
                  << " averaged to the mass points of " << schema.dimensions[size_t(y)].name << " x "
                  << schema.dimensions[size_t(x)].name << "." << std::endl;
    }
    // This comes after the mesh is built, since the choice depends on its rows and columns and may
    // derive the angles from its node positions.
    if (partner >= 0)
        chooseTurning(schema, file, field, partner);
    return Outcome::Built;
}

// Takes over the built mesh and is the one place where the member mesh is set. The builders set
// geographic before they call it, because the printed spacing depends on it.
bool NetcdfMesh::finish(Mesh &&built, std::string &reason)
{
    mesh = std::make_shared<ResampledMesh>(std::move(built));
    // An empty mesh is dropped again, so that a null mesh goes on meaning "none" to fits and
    // chooseTurning.
    if (mesh->isEmpty()) {
        reason = "its grid's cells cover no area (no cell has a position for each of its nodes).";
        mesh.reset();
        return false;
    }
    const ViewRaster &raster = mesh->raster();
    std::ostringstream line;
    // The classic locale keeps the spacing written with a decimal point whatever the global locale
    // is.
    line.imbue(std::locale::classic());
    line << "- Resampled onto " << raster.columns() << " x " << raster.rows() << " texels " << raster.spacing()
         << (geographic ? " degrees" : "") << " apart, " << mesh->plan().coveredTexels() * 100 / raster.texelCount()
         << "% of them in the mesh.";
    std::cout << line.str() << std::endl;
    return true;
}

// Looks for a longitude and a latitude in three passes, from the field's own statement over known
// name pairs to the units, and each later pass runs only while one of the two is missing. massX
// and massY must already hold dimension numbers of the schema passed in.
bool NetcdfMesh::buildCurvilinear(const NetcdfSchema &schema, const NetcdfFile &file, const std::string &coordinates,
                                  std::string &reason)
{
    const int x = massX, y = massY;
    // Coordinates may have one leading dimension, such as time, of which readOnGrid takes the
    // first entry. Their last two must be y and x in that order.
    auto onGrid = [&](int k) {
        const NetcdfVariable &v = schema.variables[size_t(k)];
        const size_t rank = v.dimensions.size();
        return rank >= 2 && rank <= 3 && v.dimensions[rank - 2] == y && v.dimensions[rank - 1] == x;
    };
    int lon = -1, lat = -1;
    // Named by the field's coordinates attribute.
    for (const std::string &name : words(coordinates)) {
        const int k = schema.findVariable(name);
        if (k < 0 || !onGrid(k))
            continue;
        // The first match of each kind wins, so the order in the attribute matters when it names
        // several longitudes.
        if (lon < 0 && isLongitude(schema.variables[size_t(k)]))
            lon = k;
        else if (lat < 0 && isLatitude(schema.variables[size_t(k)]))
            lat = k;
    }
    // By the names models give them.
    const char *const pairs[][2] = {{"XLONG", "XLAT"},     {"XLONG_M", "XLAT_M"}, {"lon_rho", "lat_rho"},
                                    {"nav_lon", "nav_lat"}, {"TLONG", "TLAT"},     {"lon2d", "lat2d"},
                                    {"glamt", "gphit"},     {"lon", "lat"},        {"longitude", "latitude"},
                                    {"LON", "LAT"},         {"nav_lon_grid_T", "nav_lat_grid_T"}};
    // A pair replaces both numbers, even when one was already found, so that longitude and
    // latitude come from the same set and not from two different point positions.
    for (const auto &pair : pairs) {
        if (lon >= 0 && lat >= 0)
            break;
        const int a = schema.findVariable(pair[0]), b = schema.findVariable(pair[1]);
        if (a >= 0 && b >= 0 && onGrid(a) && onGrid(b)) {
            lon = a;
            lat = b;
        }
    }
    // By their units.
    for (size_t k = 0; k < schema.variables.size() && (lon < 0 || lat < 0); ++k) {
        // This pass fills only the gap that is left, in the order of the schema, and keeps a
        // coordinate found earlier.
        if (!onGrid(int(k)))
            continue;
        if (lon < 0 && isLongitude(schema.variables[k]))
            lon = int(k);
        else if (lat < 0 && isLatitude(schema.variables[k]))
            lat = int(k);
    }
    // reason is left untouched here: that is how the callers tell "no coordinates" from "unusable
    // coordinates" and go on to their next attempt.
    if (lon < 0 || lat < 0)
        return false;
    std::vector<double> lons, lats;
    if (!readOnGrid(schema, file, lon, y, x, lons) || !readOnGrid(schema, file, lat, y, x, lats)) {
        reason = "its coordinates " + quoted(schema.variables[size_t(lon)].name) + " and "
               + quoted(schema.variables[size_t(lat)].name) + " cannot be read.";
        return false;
    }
    // Remembered so that placesNodes can recognise these variables as part of the grid.
    geometry = {lon, lat};
    const bool leading = schema.variables[size_t(lon)].dimensions.size() == 3;
    std::cout << "- Grid: curvilinear, longitude " << quoted(schema.variables[size_t(lon)].name) << " and latitude "
              << quoted(schema.variables[size_t(lat)].name)
              << (leading ? " (their first entry along "
                                + quoted(schema.dimensions[size_t(schema.variables[size_t(lon)].dimensions[0])].name) + ")"
                          : std::string())
              << "." << std::endl;
    Mesh built;
    // Columns follow x and rows follow y, matching the row-by-row order in which readOnGrid
    // delivers the values.
    const int columns = int(schema.dimensions[size_t(x)].length), rows = int(schema.dimensions[size_t(y)].length);
    if (!built.setStructured(columns, rows, toFloats(lons), toFloats(lats), true)) {
        reason = "its curvilinear grid cannot be used (" + built.problem() + ").";
        return false;
    }
    geographic = true;
    if (built.seamCellCount() > 0)
        std::cout << "- The grid closes on itself: " << built.seamCellCount() << " cells join its seams." << std::endl;
    return finish(std::move(built), reason);
}

// Matches the field to a grid in another file by the lengths of dimensions, since the dimension
// numbers of two files have nothing to do with each other. Afterwards the members are set back to
// the field's numbering, because later calls work with the field's schema.
bool NetcdfMesh::buildFromGridFile(const NetcdfSchema &schema, int field, const std::string &gridFile,
                                   std::string &reason)
{
    NetcdfFile grid;
    NetcdfSchema gridSchema;
    std::string error;
    if (!grid.open(gridFile, error) || !grid.describe(gridSchema, error)) {
        reason = "its grid file '" + gridFile + "' cannot be read (" + error + ").";
        return false;
    }
    std::cout << "- Grid from '" << gridFile << "'." << std::endl;
    const NetcdfVariable &variable = schema.variables[size_t(field)];
    auto length = [](const NetcdfSchema &in, int d) { return in.dimensions[size_t(d)].length; };
    // ICON cells: clon/clat on a dimension as long as one of the field's.
    const int clon = gridSchema.findVariable("clon"), clat = gridSchema.findVariable("clat");
    if (clon >= 0 && clat >= 0 && gridSchema.variables[size_t(clon)].dimensions.size() == 1) {
        const int cells = gridSchema.variables[size_t(clon)].dimensions[0];
        for (int d : variable.dimensions) {
            // For example, a field on (time 12, cells 20480) passes over time and stops at the
            // second dimension when 'clon' has 20480 entries.
            if (length(schema, d) != length(gridSchema, cells))
                continue;
            if (!buildIcon(gridSchema, grid, cells, clon, clat, reason))
                return false;
            // buildIcon has stored the grid file's dimension number. It is replaced by the
            // field's, which fits, location and readValues compare against.
            cellDimension = massX = d;
            // The numbers in geometry index the grid file's variables. Kept, they would make
            // placesNodes point at unrelated variables of the field's file.
            geometry.clear();
            return true;
        }
    }
    // 2-D longitudes and latitudes on dimensions as long as the field's last two.
    if (variable.dimensions.size() >= 2) {
        const int y = massDimension(schema, variable.dimensions[variable.dimensions.size() - 2]);
        const int x = massDimension(schema, variable.dimensions[variable.dimensions.size() - 1]);
        // All pairs of fitting lengths are tried, because on a square grid the lengths cannot tell
        // y from x. With 200 x 200 both orders come up, and the wrong one finds no coordinates
        // since buildCurvilinear insists on y before x.
        for (size_t gy = 0; gy < gridSchema.dimensions.size(); ++gy) {
            for (size_t gx = 0; gx < gridSchema.dimensions.size(); ++gx) {
                if (gx == gy || length(gridSchema, int(gy)) != length(schema, y) || length(gridSchema, int(gx)) != length(schema, x))
                    continue;
                // Lent to buildCurvilinear, which reads its dimensions from these members and here
                // needs the numbers of the grid file.
                massX = int(gx);
                massY = int(gy);
                if (buildCurvilinear(gridSchema, grid, std::string(), reason)) {
                    massX = x;
                    massY = y;
                    geometry.clear();
                    return true;
                }
                // A reason means that coordinates of the right size were found but are unusable,
                // which ends the search. Without one the next pair is tried.
                if (!reason.empty())
                    return false;
            }
        }
    }
    reason = "its grid file '" + gridFile + "' holds no grid of its fields' size.";
    return false;
}

// Reads the node positions and the face table that the topology variable names, turns the table
// into a list of nodes per face, and settles from the field's location attribute whether its
// values belong to faces or nodes.
bool NetcdfMesh::buildUgrid(const NetcdfSchema &schema, const NetcdfFile &file, int field, int topology,
                            std::string &reason)
{
    const NetcdfVariable &mesh2 = schema.variables[size_t(topology)];
    const std::vector<std::string> nodes = words(mesh2.text("node_coordinates"));
    const int connectivity = schema.findVariable(mesh2.text("face_node_connectivity"));
    if (nodes.size() < 2 || connectivity < 0) {
        reason = "its UGRID mesh " + quoted(mesh2.name) + " names no node coordinates or face_node_connectivity.";
        return false;
    }
    // The attribute may name latitude first. The two are swapped only when the first is
    // recognisably a latitude, so projected x and y stay in the order given.
    int nx = schema.findVariable(nodes[0]), ny = schema.findVariable(nodes[1]);
    if (nx >= 0 && ny >= 0 && isLatitude(schema.variables[size_t(nx)]))
        std::swap(nx, ny);
    std::vector<double> xs, ys, table;
    if (nx < 0 || ny < 0 || !readWhole(schema, file, nx, xs) || !readWhole(schema, file, ny, ys)
        || !readWhole(schema, file, connectivity, table) || xs.size() != ys.size()) {
        reason = "its UGRID mesh " + quoted(mesh2.name) + " cannot be read.";
        return false;
    }
    geometry = {nx, ny, connectivity, topology};
    const NetcdfVariable &faces = schema.variables[size_t(connectivity)];
    if (faces.dimensions.size() != 2) {
        reason = "its face_node_connectivity " + quoted(faces.name) + " is not a table of faces.";
        return false;
    }
    // Node numbers in the table count from start_index, so with 1 the entry 1 means node 0.
    // Without the attribute they count from 0.
    double startIndex = 0.0, fill = -1.0;
    faces.number("start_index", startIndex);
    const bool hasFill = faces.number("_FillValue", fill);
    // Faces along the first dimension unless face_dimension says otherwise.
    int faceDimension = faces.dimensions[0];
    const std::string named = mesh2.text("face_dimension");
    const bool transposed = !named.empty() && schema.dimensions[size_t(faces.dimensions[1])].name == named;
    if (transposed)
        faceDimension = faces.dimensions[1];
    const size_t faceCount = schema.dimensions[size_t(faceDimension)].length;
    const size_t corners = schema.dimensions[size_t(faces.dimensions[transposed ? 0 : 1])].length;
    // starts holds one offset more than there are faces: the nodes of face f are those from
    // starts[f] up to, but not including, starts[f + 1]. A quadrilateral followed by a triangle
    // gives 0, 4, 7.
    std::vector<int> starts{0}, cellNodes;
    for (size_t f = 0; f < faceCount; ++f) {
        for (size_t k = 0; k < corners; ++k) {
            // With 5 faces of 3 corners, corner 1 of face 4 is at 4 * 3 + 1 = 13 when faces come
            // first, and at 1 * 5 + 4 = 9 when corners do.
            const double value = transposed ? table[k * faceCount + f] : table[f * corners + k];
            // Faces with fewer corners than the table is wide are padded. Dropping the padding
            // gives each face its true count: with a start index of 1, the row 7, 8, 9, fill
            // becomes the nodes 6, 7, 8. readWhole turns the fill value into NaN, hence the first
            // test.
            if (std::isnan(value) || (hasFill && value == fill) || value < startIndex)
                continue;
            cellNodes.push_back(int(value - startIndex));
        }
        starts.push_back(int(cellNodes.size()));
    }
    // Coordinates that are not a longitude are taken as plane x and y. This has to be settled
    // before setUnstructured and finish, which both use it.
    geographic = isLongitude(schema.variables[size_t(nx)]);
    Mesh built;
    if (!built.setUnstructured(toFloats(xs), toFloats(ys), std::move(starts), std::move(cellNodes), geographic)) {
        reason = "its UGRID mesh " + quoted(mesh2.name) + " cannot be used (" + built.problem() + ").";
        return false;
    }
    nodeDimension = schema.variables[size_t(nx)].dimensions.empty() ? -1 : schema.variables[size_t(nx)].dimensions[0];
    cellDimension = faceDimension;
    // fits accepts variables on the nodes and on the faces alike; massX only records which of the
    // two this field uses.
    massX = schema.variables[size_t(field)].text("location") == "face" ? cellDimension : nodeDimension;
    // A negative massY marks a mesh without rows: fits then asks for no y dimension, and
    // readValues treats the values as a single row.
    massY = -1;
    std::cout << "- Grid: UGRID mesh " << quoted(mesh2.name) << ", " << xs.size() << " nodes, " << faceCount
              << " faces; " << quoted(schema.variables[size_t(field)].name) << " on its "
              << (massX == cellDimension ? "faces" : "nodes") << "." << std::endl;
    return finish(std::move(built), reason);
}

// Draws each cell from its own list of vertex positions instead of a node table, so neighbouring
// cells share no nodes and the values belong to the cells. 'clon' and 'clat' themselves do not
// place anything: they lead to the bounds and supply the units.
bool NetcdfMesh::buildIcon(const NetcdfSchema &schema, const NetcdfFile &file, int dimension, int clon, int clat,
                           std::string &reason)
{
    const NetcdfVariable &lonVariable = schema.variables[size_t(clon)];
    // The bounds attribute decides when present, otherwise 'clon_vertices' is tried. If the name
    // chosen is not in the file, 'clon_bnds' is the last resort, and latitude follows the same
    // steps.
    std::string bounds = lonVariable.text("bounds");
    int lonBounds = schema.findVariable(bounds.empty() ? "clon_vertices" : bounds);
    const std::string latBoundsName = schema.variables[size_t(clat)].text("bounds");
    int latBounds = schema.findVariable(latBoundsName.empty() ? "clat_vertices" : latBoundsName);
    if (lonBounds < 0)
        lonBounds = schema.findVariable("clon_bnds");
    if (latBounds < 0)
        latBounds = schema.findVariable("clat_bnds");
    std::vector<double> xs, ys;
    if (lonBounds < 0 || latBounds < 0) {
        reason = "its cells ('clon', 'clat') have no vertex bounds to draw them by.";
        return false;
    }
    const NetcdfVariable &vertices = schema.variables[size_t(lonBounds)];
    // Cells must come before vertices in the table, because the node numbers below are simply
    // positions in it.
    if (vertices.dimensions.size() != 2 || vertices.dimensions[0] != dimension || !readWhole(schema, file, lonBounds, xs)
        || !readWhole(schema, file, latBounds, ys) || xs.size() != ys.size()) {
        reason = "its cells' vertex bounds cannot be read.";
        return false;
    }
    // Bounds variables often carry no units and take those of the variable they belong to, so
    // radians on either one are enough. The same factor serves longitude and latitude.
    const double factor = inRadians(vertices) || inRadians(lonVariable) ? 180.0 / pi : 1.0;
    geometry = {clon, clat, lonBounds, latBounds};
    const size_t cells = schema.dimensions[size_t(dimension)].length;
    const size_t corners = schema.dimensions[size_t(vertices.dimensions[1])].length;
    // Every cell has its own corners: values lie on the cells.
    std::vector<int> starts{0}, cellNodes(cells * corners);
    // Corner k of cell c is node c * corners + k, its own position in the bounds. Two triangles
    // give the nodes 0 to 5 and the starts 0, 3, 6.
    for (size_t c = 0; c < cells; ++c) {
        for (size_t k = 0; k < corners; ++k)
            cellNodes[c * corners + k] = int(c * corners + k);
        starts.push_back(int((c + 1) * corners));
    }
    geographic = true;
    Mesh built;
    if (!built.setUnstructured(toFloats(xs, factor), toFloats(ys, factor), std::move(starts), std::move(cellNodes), true)) {
        reason = "its cells cannot be used (" + built.problem() + ").";
        return false;
    }
    cellDimension = dimension;
    // Here the cells are the only spatial dimension, so massX and cellDimension are the same, and
    // massY of -1 marks the mesh as having no rows.
    massX = dimension;
    massY = -1;
    std::cout << "- Grid: " << cells << " cells of " << corners << " vertices ('clon', 'clat' with "
              << quoted(vertices.name) << "), values on the cells." << std::endl;
    return finish(std::move(built), reason);
}

// Tests one dimension of the field as the node dimension: it needs an x and a y that lie on it
// alone, and then takes the first table with a known name and 3 or 4 corners.
bool NetcdfMesh::buildElementTable(const NetcdfSchema &schema, const NetcdfFile &file, int dimension,
                                   std::string &reason)
{
    // Node coordinates: one-dimensional on the dimension.
    int xs = -1, ys = -1;
    for (size_t k = 0; k < schema.variables.size(); ++k) {
        const NetcdfVariable &v = schema.variables[k];
        // Variables on other or further dimensions cannot give one position per node. This also
        // passes over coordinates of elements, which lie on the element dimension.
        if (v.dimensions != std::vector<int>{dimension} || !v.isNumeric())
            continue;
        const std::string name = lower(v.name);
        if (xs < 0 && (isLongitude(v) || isOneOf(name, {"x", "lon", "longitude", "node_x"})))
            xs = int(k);
        else if (ys < 0 && (isLatitude(v) || isOneOf(name, {"y", "lat", "latitude", "node_y"})))
            ys = int(k);
    }
    // Nothing on this dimension places nodes. reason stays empty, so build tries the field's next
    // dimension.
    if (xs < 0 || ys < 0)
        return false;
    const size_t nodeCount = schema.dimensions[size_t(dimension)].length;
    // The element table: three or four node numbers per element.
    for (size_t k = 0; k < schema.variables.size(); ++k) {
        const NetcdfVariable &v = schema.variables[k];
        const std::string name = lower(v.name);
        if (v.dimensions.size() != 2 || !isElementTableName(name))
            continue;
        const size_t a = schema.dimensions[size_t(v.dimensions[0])].length;
        const size_t b = schema.dimensions[size_t(v.dimensions[1])].length;
        // Which dimension counts the corners: the one of 3 or 4, by its name where both could.
        auto cornerLike = [&](int d) {
            const std::string dimension = lower(schema.dimensions[size_t(d)].name);
            return dimension.find("three") != std::string::npos || dimension.find("vert") != std::string::npos
                || dimension.find("corner") != std::string::npos || dimension == "nv" || dimension == "four";
        };
        const bool aFits = a == 3 || a == 4, bFits = b == 3 || b == 4;
        if (!aFits && !bFits)
            continue;
        // When one side fits, that side counts the corners: 3 x 1000 is three corners along the
        // first dimension. When both fit, names decide before sizes: ('three', 'nele') of 3 x 4 is
        // read by columns as four triangles. Without telling names the smaller side is the
        // corners, so 4 x 3 is read by rows, also as four triangles.
        const bool byRow = aFits && bFits ? !cornerLike(v.dimensions[0]) && (cornerLike(v.dimensions[1]) || b <= a)
                                          : bFits;
        std::vector<double> table, lons, lats;
        if (!readWhole(schema, file, int(k), table) || !readWhole(schema, file, xs, lons)
            || !readWhole(schema, file, ys, lats)) {
            reason = "its element table " + quoted(v.name) + " cannot be read.";
            return true;
        }
        const size_t corners = byRow ? b : a, elements = byRow ? a : b;
        geometry = {xs, ys, int(k)};
        // The limits start reversed, so the first value replaces both.
        double least = std::numeric_limits<double>::max(), most = -least;
        for (double value : table) {
            least = std::min(least, value);
            most = std::max(most, value);
        }
        // Numbered from 1 (Fortran models) when no node 0 appears and the last node does.
        const int first = least >= 1.0 && most >= double(nodeCount) ? 1 : 0;
        // With 100 nodes, a table from 1 to 100 is numbered from 1 and one from 0 to 99 from 0. A
        // table from 1 to 99 is taken as numbered from 0, with node 0 belonging to no element.
        std::vector<int> starts{0}, cellNodes;
        for (size_t e = 0; e < elements; ++e) {
            for (size_t c = 0; c < corners; ++c)
                cellNodes.push_back(int((byRow ? table[e * corners + c] : table[c * elements + e]) - first));
            starts.push_back(int(cellNodes.size()));
        }
        geographic = isLongitude(schema.variables[size_t(xs)]);
        Mesh built;
        if (!built.setUnstructured(toFloats(lons), toFloats(lats), std::move(starts), std::move(cellNodes), geographic)) {
            reason = "its element table " + quoted(v.name) + " cannot be used (" + built.problem() + ").";
            return true;
        }
        nodeDimension = dimension;
        // Recorded besides the node dimension so that fields on the elements are accepted by fits
        // and reported as cell values by location.
        cellDimension = byRow ? v.dimensions[0] : v.dimensions[1];
        massX = dimension;
        massY = -1;
        std::cout << "- Grid: " << elements << " elements of " << quoted(v.name) << " on " << nodeCount << " nodes ("
                  << quoted(schema.variables[size_t(xs)].name) << ", " << quoted(schema.variables[size_t(ys)].name)
                  << "), numbered from " << first << "." << std::endl;
        if (!finish(std::move(built), reason))
            return true;
        return true;
    }
    return false;
}

// Accepts a variable when each of its dimensions has a known role and the mesh's spatial
// dimensions are among them. Staggered dimensions count as their mass dimension, so both velocity
// components pass beside a field on the mass points.
bool NetcdfMesh::fits(const NetcdfSchema &schema, const NetcdfVariable &variable, int timeDimension,
                      int levelDimension) const
{
    if (!variable.isNumeric() || !mesh)
        return false;
    // A mesh without rows has no y to look for, so that condition starts out met.
    bool onX = false, onY = massY < 0;
    for (int own : variable.dimensions) {
        const int d = massDimension(schema, own);
        // On a mesh without rows either nodes or cells will do, whichever the first field used.
        // Apart from the spatial dimensions only time, level and dimensions of length one are let
        // through, since any other would leave open which entry to read.
        if (d == massX || (massY < 0 && (d == cellDimension || d == nodeDimension) && d >= 0))
            onX = true;
        else if (massY >= 0 && d == massY)
            onY = true;
        else if (d == timeDimension || d == levelDimension || schema.dimensions[size_t(d)].length == 1)
            continue;
        else
            return false;
    }
    return onX && onY;
}

// Lets a caller tell the variables that describe the grid, its coordinates, tables and turning
// angles, from fields worth drawing on it.
bool NetcdfMesh::placesNodes(int variable) const
{
    return std::find(geometry.begin(), geometry.end(), variable) != geometry.end();
}

// Decided for each variable and not once for the mesh: on a triangle mesh, a variable on the
// elements gives cell values and one on the nodes gives node values.
Mesh::ValueLocation NetcdfMesh::location(const NetcdfVariable &variable) const
{
    if (cellDimension >= 0 && std::find(variable.dimensions.begin(), variable.dimensions.end(), cellDimension)
                                  != variable.dimensions.end())
        return Mesh::ValueLocation::Cells;
    return Mesh::ValueLocation::Nodes;
}

// Reads one time step and level as a flat slab, then writes one value per mass point, averaging
// where the variable is staggered. The result is row by row, values[j * columns + i], the order in
// which the mesh's nodes were set.
bool NetcdfMesh::readValues(const NetcdfFile &file, const NetcdfSchema &schema, int variable, int timeDimension,
                            int timestep, int levelDimension, int level, const std::function<float(double)> &unpack,
                            std::vector<float> &values) const
{
    const NetcdfVariable &v = schema.variables[size_t(variable)];
    const size_t rank = v.dimensions.size();
    // Each dimension starts as "first entry only". The loop below moves the start for time and
    // level and widens the count for x and y, so a remaining dimension is read at index 0.
    std::vector<size_t> start(rank, 0), count(rank, 1);
    // Lengths along the variable's own (possibly staggered) x and y.
    size_t ownX = 1, ownY = 1, massLengthX = 1, massLengthY = 1;
    size_t xPosition = rank, yPosition = rank;
    for (size_t p = 0; p < rank; ++p) {
        const int d = v.dimensions[p];
        const int mass = massDimension(schema, d);
        if (d == timeDimension) {
            start[p] = size_t(timestep);
        } else if (d == levelDimension) {
            start[p] = size_t(level);
        } else if (mass == massX || (massY < 0 && (d == cellDimension || d == nodeDimension))) {
            count[p] = ownX = schema.dimensions[size_t(d)].length;
            massLengthX = schema.dimensions[size_t(mass)].length;
            xPosition = p;
        } else if (massY >= 0 && mass == massY) {
            count[p] = ownY = schema.dimensions[size_t(d)].length;
            massLengthY = schema.dimensions[size_t(mass)].length;
            yPosition = p;
        }
    }
    // Without an x dimension the variable does not lie on this mesh. A missing y is no failure:
    // its lengths stay 1, which is how nodes and cells are read as one row.
    if (xPosition == rank)
        return false;
    // Keeps its memory between calls, so stepping through time does not allocate anew, and each
    // thread has its own so that parallel reads do not share it.
    thread_local std::vector<double> slab;
    std::string error;
    if (!file.readValues(variable, start, count, slab, error) || slab.size() != ownX * ownY)
        return false;
    // The slab follows the variable's own order. With 3 points along x and 2 along y, the point i
    // = 1, j = 1 is at 1 * 2 + 1 = 3 when x comes first and at 1 * 3 + 1 = 4 when y does.
    const bool xFirst = yPosition < rank && xPosition < yPosition;
    auto raw = [&](size_t i, size_t j) { return unpack(xFirst ? slab[i * ownY + j] : slab[j * ownX + i]); };
    // One more point than the mass points: each mass point between two of
    // them (WRF); one fewer: each inner mass point between two (ROMS), the
    // edges taking the nearest.
    auto along = [](size_t own, size_t mass, size_t k, size_t &a, size_t &b) {
        // For 100 mass points and 101 own points, k = 99 lies between 99 and 100. With 99 own
        // points, k = 1 lies between 0 and 1, while k = 0 gives 0 twice and k = 99 gives 98 twice,
        // which is the nearest point at each edge.
        if (own == mass + 1) {
            a = k;
            b = k + 1;
        } else if (own + 1 == mass) {
            a = k == 0 ? 0 : std::min(k - 1, own - 1);
            b = std::min(k, own - 1);
        } else {
            a = b = std::min(k, own - 1);
        }
    };
    values.resize(massLengthX * massLengthY);
    for (size_t j = 0; j < massLengthY; ++j) {
        size_t j0, j1;
        along(ownY, massLengthY, j, j0, j1);
        for (size_t i = 0; i < massLengthX; ++i) {
            size_t i0, i1;
            along(ownX, massLengthX, i, i0, i1);
            float value;
            // raw unpacks each value before the mean is taken. If unpack turns a missing value
            // into NaN, the mean is NaN as well, and no packed fill number is blended into its
            // neighbours.
            if (i0 == i1 && j0 == j1)
                value = raw(i0, j0);
            else if (j0 == j1)
                value = 0.5f * (raw(i0, j0) + raw(i1, j0));
            else if (i0 == i1)
                value = 0.5f * (raw(i0, j0) + raw(i0, j1));
            else
                value = 0.25f * (raw(i0, j0) + raw(i1, j0) + raw(i0, j1) + raw(i1, j1));
            values[j * massLengthX + i] = value;
        }
    }
    return true;
}

// Decides whether the components follow the grid's own axes and, if so, stores a cosine and a sine
// per node. Angles in the field's file are preferred, and directions computed from the node
// positions are the fallback. It needs the finished mesh, and massX and massY as numbers of the
// schema passed in.
void NetcdfMesh::chooseTurning(const NetcdfSchema &schema, const NetcdfFile &file, int field, int partner)
{
    const NetcdfVariable &u = schema.variables[size_t(field)];
    const NetcdfVariable &v = schema.variables[size_t(partner)];
    const std::string standard = u.text("standard_name");
    const std::string name = lower(u.name);
    const bool earth = standard.compare(0, 9, "eastward_") == 0 || standard.find("_eastward_") != std::string::npos
                    || isOneOf(name, {"urot", "u_earth", "uearth", "ue", "u_east"});
    // Besides the standard name, the mere presence of 'COSALPHA' or 'angle' counts as a sign,
    // since a file has use for them only where its grid is turned against north.
    const bool gridRelative = standard.compare(0, 2, "x_") == 0 || standard.find("_x_") != std::string::npos
                           || standard.find("grid_eastward") != std::string::npos
                           || schema.findVariable("COSALPHA") >= 0 || schema.findVariable("angle") >= 0;
    // Returning here stores no angles, and while cosines is empty turnToEastNorth leaves the
    // components alone.
    if (earth || !gridRelative || !mesh || !mesh->mesh().isStructured()) {
        std::cout << "- Velocity '" << u.name << "', '" << v.name << "' taken as east and north." << std::endl;
        return;
    }
    const int columns = mesh->mesh().columns(), rows = mesh->mesh().rows();
    std::vector<double> first, second;
    const int cosAlpha = schema.findVariable("COSALPHA"), sinAlpha = schema.findVariable("SINALPHA");
    const int angle = schema.findVariable("angle");
    // The count must equal the mesh's nodes because turning pairs them by index. If either
    // variable is missing, lies on other dimensions or has another size, the next source is tried.
    if (cosAlpha >= 0 && sinAlpha >= 0 && readOnGrid(schema, file, cosAlpha, massY, massX, first)
        && readOnGrid(schema, file, sinAlpha, massY, massX, second) && first.size() == size_t(columns) * rows) {
        cosines = toFloats(first);
        sines = toFloats(second);
        geometry.insert(geometry.end(), {cosAlpha, sinAlpha});
        std::cout << "- Velocity '" << u.name << "', '" << v.name
                  << "' is grid-relative: turned to east and north with COSALPHA and SINALPHA." << std::endl;
        return;
    }
    if (angle >= 0 && readOnGrid(schema, file, angle, massY, massX, first) && first.size() == size_t(columns) * rows) {
        // Units that begin with "deg" mean degrees; anything else, including no units, is taken as
        // radians.
        const bool degrees = lower(schema.variables[size_t(angle)].text("units")).find("deg") == 0;
        geometry.push_back(angle);
        cosines.resize(first.size());
        sines.resize(first.size());
        for (size_t n = 0; n < first.size(); ++n) {
            const double a = first[n] * (degrees ? radians : 1.0);
            cosines[n] = float(std::cos(a));
            sines[n] = float(std::sin(a));
        }
        std::cout << "- Velocity '" << u.name << "', '" << v.name
                  << "' is grid-relative: turned to east and north with 'angle'." << std::endl;
        return;
    }
    // Neither set of angles could be read, so the direction is measured from the mesh itself.
    angleFromGeometry();
    std::cout << "- Velocity '" << u.name << "', '" << v.name
              << "' is grid-relative: turned to east and north by the grid's own directions." << std::endl;
}

// The direction of increasing column at each node, east against north on
// the sphere (longitude steps shrink by the cosine of the latitude).
void NetcdfMesh::angleFromGeometry()
{
    const Mesh &m = mesh->mesh();
    const int columns = m.columns(), rows = m.rows();
    // A cosine of 1 and a sine of 0 mean no turning. Nodes whose direction cannot be found below
    // keep them.
    cosines.assign(size_t(columns) * rows, 1.0f);
    sines.assign(cosines.size(), 0.0f);
    for (int j = 0; j < rows; ++j) {
        for (int i = 0; i < columns; ++i) {
            const size_t n = size_t(j) * columns + i;
            // The direction is taken from the neighbour on the left to the one on the right, and
            // from the node itself at the first and last column. In a grid of one column both are
            // the same node, and the length of 0 leaves it unturned.
            const size_t before = n - (i > 0 ? 1 : 0), after = n + (i + 1 < columns ? 1 : 0);
            double dx = double(m.x()[after]) - m.x()[before];
            // Brings the step into -180 to 180 degrees. From 179.5 to -179.5 the difference is
            // -359, which becomes 1 and not a jump round the globe.
            dx -= 360.0 * std::round(dx / 360.0);
            // At 60 degrees north a step of 1 degree of longitude counts as 0.5. Together with 0.5
            // degrees of latitude the grid's x axis then points 45 degrees north of east.
            dx *= std::cos(double(m.y()[n]) * radians);
            const double dy = double(m.y()[after]) - m.y()[before];
            const double length = std::hypot(dx, dy);
            // Also false when a neighbour has no position, as NaN makes the length NaN.
            if (length > 0.0 && std::isfinite(length)) {
                cosines[n] = float(dx / length);
                sines[n] = float(dy / length);
            }
        }
    }
}

// Turns the components in place by the angle between east and the grid's x axis, counted towards
// north. Where that angle is 90 degrees, u = 1 and v = 0 become east 0 and north 1.
void NetcdfMesh::turnToEastNorth(std::vector<float> &u, std::vector<float> &v) const
{
    // Without stored angles, or with arrays of another size than the mesh's nodes, the components
    // stay as they are.
    if (cosines.empty() || u.size() != cosines.size() || v.size() != cosines.size())
        return;
    for (size_t n = 0; n < u.size(); ++n) {
        // Both results are computed before either is stored, since north still needs the old u.
        const float east = u[n] * cosines[n] - v[n] * sines[n];
        const float north = u[n] * sines[n] + v[n] * cosines[n];
        u[n] = east;
        v[n] = north;
    }
}
