/*
 * Turns projection coordinates into longitudes and latitudes with PROJ. GridMapping::of() decides
 * whether a variable lies on a projected or rotated grid and, if so, stores a PROJ definition and
 * the factors that bring the file's x and y to the units PROJ takes; fromDefinition() stores given
 * ones instead. The locate() functions then open a ProjSession on that definition and transform.
 * When of() finds a grid it cannot express, projected is still true, but projDefinition is empty
 * and whyNot holds the reason. A definition built from attributes is first tried by PROJ in
 * locate().
 */
#include "formats/netcdf/GridMapping.h"

#include "formats/netcdf/CfUnits.h"

#include <proj.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <thread>

namespace {

// Writes a number for a PROJ string. The classic locale keeps the decimal point whatever the
// global locale is, as "47,5" would not be read as 47.5; 17 digits let a double survive the round
// trip unchanged.
std::string number(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(17);
    out << value;
    return out.str();
}

// The mapping variable a grid_mapping attribute names: "crs", or the
// extended form "crs: x y" (its first mapping).
std::string mappingNameIn(const std::string &attribute)
{
    std::istringstream words(attribute);
    std::string first;
    // A blank attribute leaves first empty, which GridMapping::of() takes as no mapping.
    words >> first;
    if (!first.empty() && first.back() == ':')
        first.pop_back();
    return first;
}

// A PROJ definition of the CF grid mapping held by variable, whose x and y
// are xFactor and yFactor metres a unit, or empty with the reason in problem.
std::string cfDefinition(const NetcdfVariable &mapping, double xFactor, double yFactor, std::string &problem)
{
    const std::string name = mapping.text("grid_mapping_name");
    // The fallback stands only if number() leaves v untouched when the attribute is missing.
    const auto value = [&mapping](const char *attribute, double fallback) {
        double v = fallback;
        mapping.number(attribute, v);
        return v;
    };
    const auto has = [&mapping](const char *attribute) {
        double v = 0.0;
        return mapping.number(attribute, v);
    };
    const NetcdfAttribute *parallels = mapping.attribute("standard_parallel");
    const bool hasParallels = parallels && !parallels->isText && !parallels->numbers.empty();
    std::string proj;
    // Both conic projections take the same parameters. A single standard parallel is used for
    // lat_1 and lat_2 alike, giving a cone that touches the globe along one circle. A missing
    // origin latitude falls back to the first parallel, which shifts y only by a constant.
    if (name == "lambert_conformal_conic" || name == "albers_conical_equal_area") {
        proj = name == "lambert_conformal_conic" ? "+proj=lcc" : "+proj=aea";
        if (!hasParallels) {
            problem = "it gives no standard_parallel";
            return std::string();
        }
        proj += " +lat_1=" + number(parallels->numbers[0])
              + " +lat_2=" + number(parallels->numbers.size() > 1 ? parallels->numbers[1] : parallels->numbers[0]);
        proj += " +lat_0=" + number(value("latitude_of_projection_origin", parallels->numbers[0]))
              + " +lon_0=" + number(value("longitude_of_central_meridian", 0.0));
    } else if (name == "polar_stereographic" || name == "stereographic") {
        // The two stereographic names differ in where the central longitude is kept. The polar one
        // looks for straight_vertical_longitude_from_pole, then longitude_of_projection_origin,
        // then takes 0.
        const bool polar = name == "polar_stereographic";
        proj = "+proj=stere +lat_0=" + number(value("latitude_of_projection_origin", 90.0)) + " +lon_0="
             + number(value(polar ? "straight_vertical_longitude_from_pole" : "longitude_of_projection_origin",
                            value("longitude_of_projection_origin", 0.0)));
        // True scale is set either by a latitude (lat_ts) or by a factor at the origin (k_0),
        // never by both. The parallel wins where it is given.
        if (polar && hasParallels)
            proj += " +lat_ts=" + number(parallels->numbers[0]);
        else
            proj += " +k_0=" + number(value("scale_factor_at_projection_origin", 1.0));
    } else if (name == "transverse_mercator") {
        proj = "+proj=tmerc +lat_0=" + number(value("latitude_of_projection_origin", 0.0))
             + " +lon_0=" + number(value("longitude_of_central_meridian", 0.0))
             + " +k_0=" + number(value("scale_factor_at_central_meridian", 1.0));
    } else if (name == "mercator") {
        proj = "+proj=merc +lon_0=" + number(value("longitude_of_projection_origin", 0.0));
        if (hasParallels)
            proj += " +lat_ts=" + number(parallels->numbers[0]);
        else
            proj += " +k_0=" + number(value("scale_factor_at_projection_origin", 1.0));
    } else if (name == "lambert_azimuthal_equal_area") {
        proj = "+proj=laea +lat_0=" + number(value("latitude_of_projection_origin", 0.0))
             + " +lon_0=" + number(value("longitude_of_projection_origin", 0.0));
    } else if (name == "rotated_latitude_longitude") {
        // Both pole coordinates are required, since a default would put the whole grid elsewhere
        // on the globe without any error. PROJ's lon_0 is the meridian opposite the pole's: a pole
        // at longitude -162 gives 180 - 162 = 18.
        if (!has("grid_north_pole_latitude") || !has("grid_north_pole_longitude")) {
            problem = "it gives no grid_north_pole_latitude and grid_north_pole_longitude";
            return std::string();
        }
        // The rotated sphere's pole at (grid_north_pole_longitude, _latitude).
        proj = "+proj=ob_tran +o_proj=longlat +o_lat_p=" + number(value("grid_north_pole_latitude", 90.0))
             + " +o_lon_p=" + number(value("north_pole_grid_longitude", 0.0))
             + " +lon_0=" + number(180.0 + value("grid_north_pole_longitude", 0.0));
    } else if (name == "geostationary") {
        // The height has no sensible default: it also turns the scan angles into metres, see the
        // factors in GridMapping::of().
        if (!has("perspective_point_height")) {
            problem = "it gives no perspective_point_height";
            return std::string();
        }
        std::string sweep = CfUnits::lower(mapping.text("sweep_angle_axis"));
        const std::string fixed = CfUnits::lower(mapping.text("fixed_angle_axis"));
        // The sweep and fixed axes are perpendicular, so a file that names only the fixed axis
        // still tells the sweep: fixed x means sweep y. With neither attribute, x is taken. The
        // choice matters because the two conventions place the same pair of angles at slightly
        // different points.
        if (sweep.empty())
            sweep = fixed == "x" ? "y" : "x";
        if (sweep != "x" && sweep != "y") {
            problem = "its sweep_angle_axis is neither x nor y";
            return std::string();
        }
        proj = "+proj=geos +h=" + number(value("perspective_point_height", 0.0))
             + " +lon_0=" + number(value("longitude_of_projection_origin", 0.0)) + " +sweep=" + sweep;
    } else {
        problem = name.empty() ? "it has no grid_mapping_name" : "grid mapping '" + name + "' is not one this reader knows";
        return std::string();
    }
    // With coordinates in km, a false_easting of 500 becomes +x_0=500000. The rotated grid is in
    // degrees and has no such offsets.
    if (name != "rotated_latitude_longitude")
        // In the units of x and y, as CF has them; PROJ takes metres.
        proj += " +x_0=" + number(value("false_easting", 0.0) * xFactor)
              + " +y_0=" + number(value("false_northing", 0.0) * yFactor);
    // The figure of the Earth, in order of preference: a sphere of earth_radius, an ellipsoid from
    // the major axis and either the minor axis or the inverse flattening, a sphere of the major
    // axis alone, and WGS84 when no size is given. An inverse_flattening of 0 fails the test above
    // zero and so gives the sphere.
    double a = 0.0;
    double b = 0.0;
    double rf = 0.0;
    double radius = 0.0;
    if (mapping.number("earth_radius", radius) && radius > 0.0)
        proj += " +R=" + number(radius);
    else if (mapping.number("semi_major_axis", a) && a > 0.0) {
        if (mapping.number("semi_minor_axis", b) && b > 0.0)
            proj += " +a=" + number(a) + " +b=" + number(b);
        else if (mapping.number("inverse_flattening", rf) && rf > 0.0)
            proj += " +a=" + number(a) + " +rf=" + number(rf);
        else
            proj += " +R=" + number(a);
    } else {
        proj += " +ellps=WGS84";
    }
    if (name != "rotated_latitude_longitude")
        proj += " +units=m";
    // Without +type=crs PROJ would build a bare conversion from the string, and the proj_is_crs()
    // test in ProjSession::start() would refuse it.
    return proj + " +no_defs +type=crs";
}

// PROJ objects, released in the right order when they go.
struct ProjSession
{
    PJ_CONTEXT *context = proj_context_create();
    PJ *crs = nullptr;
    PJ *geodetic = nullptr;
    PJ *operation = nullptr;
    PJ *normalised = nullptr;

    ProjSession()
    {
        // PROJ's complaints would reach the console; problem() tells them.
        proj_log_level(context, PJ_LOG_NONE);
    }
    ~ProjSession()
    {
        // start() may have stopped halfway, so some pointers can still be null. The context goes
        // last because the objects were created in it.
        for (PJ *object : {normalised, operation, geodetic, crs}) {
            if (object)
                proj_destroy(object);
        }
        proj_context_destroy(context);
    }
    // A copy would destroy the same PROJ objects a second time.
    ProjSession(const ProjSession &) = delete;
    ProjSession &operator=(const ProjSession &) = delete;

    std::string lastError() const
    {
        const char *text = proj_context_errno_string(context, proj_context_errno(context));
        return text ? text : "PROJ does not take it";
    }

    // The inverse of definition, x east and y north in, longitude and latitude
    // out; empty with the reason in error when PROJ does not take it.
    bool start(const std::string &definition, std::string &error)
    {
        // start() is meant to be called once per session, as it assigns the pointers without
        // releasing earlier objects. What was created before a failure is released by the
        // destructor.
        crs = proj_create(context, definition.c_str());
        if (!crs || !proj_is_crs(crs)) {
            error = "PROJ does not read its definition (" + lastError() + ")";
            return false;
        }
        // A rotated pole is itself a geographic system, derived from the one wanted.
        const PJ_TYPE type = proj_get_type(crs);
        // For an ordinary projected system the geodetic system is its base. For a rotated pole
        // PROJ would count the rotated system itself as geodetic and the transformation would
        // change nothing, so its source system is asked for instead.
        const bool derivedGeographic = (type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS)
                                    && proj_crs_is_derived(context, crs);
        geodetic = derivedGeographic ? proj_get_source_crs(context, crs) : proj_crs_get_geodetic_crs(context, crs);
        if (!geodetic) {
            error = "PROJ finds no longitude and latitude for it (" + lastError() + ")";
            return false;
        }
        operation = proj_create_crs_to_crs_from_pj(context, crs, geodetic, nullptr, nullptr);
        // Systems may declare latitude or northing first. The normalised form fixes the order to
        // x, y in and longitude, latitude out, which locateRow() and the locate() functions count
        // on.
        normalised = operation ? proj_normalize_for_visualization(context, operation) : nullptr;
        if (!normalised) {
            error = "PROJ finds no way to longitude and latitude (" + lastError() + ")";
            return false;
        }
        return true;
    }
};

bool isAngle(const std::string &units)
{
    const std::string text = CfUnits::lower(units);
    return text == "rad" || text == "radian" || text == "radians";
}

bool isDegrees(const std::string &units)
{
    const std::string text = CfUnits::lower(units);
    return text == "degrees" || text == "degree" || text == "deg";
}

// Longitude and latitude of the nodes (xs[i] * xFactor, rowY * yFactor) of
// one row into longitudes and latitudes, NaN where PROJ finds none; x and y
// are scratch of xs.size() values.
void locateRow(PJ *operation, const std::vector<float> &xs, float rowY, double xFactor, double yFactor,
               std::vector<double> &x, std::vector<double> &y, float *longitudes, float *latitudes)
{
    // The products are formed in double, since projection coordinates in metres have more digits
    // than a float product would keep.
    for (std::size_t i = 0; i < xs.size(); ++i) {
        x[i] = static_cast<double>(xs[i]) * xFactor;
        y[i] = static_cast<double>(rowY) * yFactor;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Transforms in place: x and y go in as metres or degrees and come out as longitude and
    // latitude. PJ_FWD runs the operation the way it was built, from the projection to the globe.
    // Height and time are not supplied.
    proj_trans_generic(operation, PJ_FWD, x.data(), sizeof(double), x.size(), y.data(), sizeof(double), y.size(),
                       nullptr, 0, 0, nullptr, 0, 0);
    for (std::size_t i = 0; i < x.size(); ++i) {
        // PROJ marks a point it cannot transform with infinity, such as a geostationary pixel that
        // looks past the Earth's edge. The margin of 1e-9 keeps poles that rounding puts just
        // beyond 90; as a float they are 90 again.
        const bool found = std::isfinite(x[i]) && std::isfinite(y[i]) && std::fabs(y[i]) <= 90.0 + 1e-9;
        longitudes[i] = found ? static_cast<float>(x[i]) : nan;
        latitudes[i] = found ? static_cast<float>(y[i]) : nan;
    }
}

} // namespace

GridMapping GridMapping::of(const NetcdfSchema &schema, const NetcdfVariable &variable, int xCoordinate,
                            int yCoordinate)
{
    GridMapping mapping;
    const std::string named = mappingNameIn(variable.text("grid_mapping"));
    // This and the other early returns before projected is set give back the default mapping.
    // Without both coordinate variables there is nothing to transform.
    if (named.empty() || xCoordinate < 0 || yCoordinate < 0)
        return mapping;
    // The mapping is looked up in the variable's own group before the plain name is tried, as
    // DimensionRoles::coordinateOf() does for coordinates.
    const std::size_t slash = variable.name.rfind('/');
    int k = slash == std::string::npos ? -1 : schema.findVariable(variable.name.substr(0, slash + 1) + named);
    if (k < 0)
        k = schema.findVariable(named);
    if (k < 0)
        return mapping;
    const NetcdfVariable &holder = schema.variables[static_cast<std::size_t>(k)];
    const NetcdfVariable &x = schema.variables[static_cast<std::size_t>(xCoordinate)];
    const NetcdfVariable &y = schema.variables[static_cast<std::size_t>(yCoordinate)];
    const std::string name = holder.text("grid_mapping_name");
    if (name == "latitude_longitude")
        return mapping;     // a longitude-latitude map already
    const std::string xStandard = x.text("standard_name");
    const std::string yStandard = y.text("standard_name");
    const std::string xUnits = x.text("units");
    const std::string yUnits = y.text("units");
    // The named mapping alone is not enough: the axes must also be its coordinates. Some files
    // attach a mapping to a grid whose axes are already longitude and latitude, and transforming
    // those would misplace it. Length units count as evidence only when neither axis has a
    // standard name.
    const bool projectionAxes = (xStandard == "projection_x_coordinate" || xStandard == "projection_x_angular_coordinate")
                             && (yStandard == "projection_y_coordinate" || yStandard == "projection_y_angular_coordinate");
    const bool rotatedAxes = xStandard == "grid_longitude" && yStandard == "grid_latitude";
    const bool lengthAxes = xStandard.empty() && yStandard.empty() && CfUnits::isLength(xUnits) && CfUnits::isLength(yUnits);
    if (!projectionAxes && !rotatedAxes && !lengthAxes)
        return mapping;
    // Set before anything below can fail, so that a grid which cannot be located is still told
    // apart from one that needs no transformation.
    mapping.projected = true;
    mapping.mappingVariable = holder.name;
    mapping.mappingName = name;
    // What PROJ takes per unit of the file's coordinates.
    const auto factor = [&holder, &name](const std::string &units) {
        if (name == "rotated_latitude_longitude")
            return 1.0;
        double height = 0.0;
        // Scan angles in radians times the height give the metres PROJ expects: 0.1 rad at a
        // height of 35786023 m is 3578602.3 m. Microradians get a millionth of that factor.
        if (isAngle(units) && holder.number("perspective_point_height", height))
            return height;
        if (CfUnits::lower(units) == "microradian" && holder.number("perspective_point_height", height))
            return height * 1e-6;
        const double metres = CfUnits::metresPer(units);
        // Units that are missing or not a known length are taken as metres.
        return metres > 0.0 ? metres : 1.0;
    };
    mapping.xFactor = factor(xUnits);
    mapping.yFactor = factor(yUnits);
    // Empty units pass as degrees, and so does any text beginning with "degree", such as
    // "degrees_east". Radians are refused here because the factor of a rotated grid is fixed at 1.
    if (rotatedAxes && !isDegrees(xUnits) && !xUnits.empty() && CfUnits::lower(xUnits).find("degree") != 0) {
        mapping.whyNot = "its grid_longitude is not in degrees";
        return mapping;
    }
    // The WKT is preferred as the fuller description, but it is tried out first. If PROJ refuses
    // it, its error is dropped and the definition is built from the CF attributes instead.
    const std::string wkt = holder.text("crs_wkt");
    if (!wkt.empty()) {
        ProjSession session;
        std::string error;
        if (session.start(wkt, error)) {
            mapping.projDefinition = wkt;
            if (mapping.mappingName.empty())
                mapping.mappingName = "crs_wkt";
            return mapping;
        }
    }
    // On failure this leaves the definition empty and the reason in whyNot.
    mapping.projDefinition = cfDefinition(holder, mapping.xFactor, mapping.yFactor, mapping.whyNot);
    return mapping;
}

GridMapping GridMapping::fromDefinition(const std::string &definition, double xFactor, double yFactor)
{
    // The definition is not checked here; one that PROJ refuses shows up when locate() returns
    // false with the reason in whyNot.
    GridMapping mapping;
    mapping.projected = true;
    mapping.projDefinition = definition;
    mapping.mappingName = "definition";
    mapping.xFactor = xFactor;
    mapping.yFactor = yFactor;
    return mapping;
}

bool GridMapping::locate(const std::vector<float> &xs, const std::vector<float> &ys, std::vector<float> &longitudes,
                         std::vector<float> &latitudes)
{
    // Clearing first means that a failed call leaves both results empty rather than holding values
    // of an earlier grid.
    longitudes.clear();
    latitudes.clear();
    if (projDefinition.empty()) {
        if (whyNot.empty())
            whyNot = "it is not a grid in projection coordinates";
        return false;
    }
    {
        // A trial run on the calling thread. It reports a bad definition in whyNot before any
        // memory is filled or thread started, so the workers need not write to that shared string.
        ProjSession session;
        if (!session.start(projDefinition, whyNot))
            return false;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The results are stored row by row: node (i, j) is at j * xs.size() + i. NaN stands wherever
    // no position gets written.
    longitudes.assign(xs.size() * ys.size(), nan);
    latitudes.assign(xs.size() * ys.size(), nan);
    // Rows in bands, each on a thread of its own with its own PROJ context
    // (a context is not shared between threads): a weather model's grid of
    // two million nodes takes a quarter of a second on one core.
    const std::size_t rowsPerBand = 64;
    // Rounds up: 1000 rows give (1000 + 63) / 64 = 16 bands, the last with 40 rows.
    const std::size_t bands = (ys.size() + rowsPerBand - 1) / rowsPerBand;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // No more threads than bands, cores or 8. hardware_concurrency() may return 0 when the number
    // is unknown, hence the 1 above; the outer 1 covers a grid without rows.
    const std::size_t workers = std::max<std::size_t>(1, std::min<std::size_t>({bands, 8, cores}));
    std::atomic<std::size_t> nextBand{0};
    // Workers draw band numbers from the shared counter until none are left, so a slow band does
    // not hold up the others. Bands cover separate rows, so the threads write to different
    // elements and need no lock. The vectors must not be resized while they run.
    const auto work = [&]() {
        ProjSession session;
        std::string ignored;
        // A worker that gets no session leaves without having drawn a band, so its share falls to
        // the others.
        if (!session.start(projDefinition, ignored))
            return;
        std::vector<double> x(xs.size());
        std::vector<double> y(xs.size());
        for (std::size_t band = nextBand++; band < bands; band = nextBand++) {
            for (std::size_t j = band * rowsPerBand; j < std::min(ys.size(), (band + 1) * rowsPerBand); ++j)
                locateRow(session.normalised, xs, ys[j], xFactor, yFactor, x, y, &longitudes[j * xs.size()],
                          &latitudes[j * xs.size()]);
        }
    };
    std::vector<std::thread> threads;
    // Counting starts at 1 because the calling thread does the work of one worker itself.
    for (std::size_t k = 1; k < workers; ++k)
        threads.emplace_back(work);
    work();
    // The threads use local variables of this call by reference and have to end before it returns.
    for (std::thread &thread : threads)
        thread.join();
    return true;
}

// For single points: each call sets up and discards a whole PROJ session, so a grid belongs in the
// other locate(). Here whyNot is set only when PROJ refuses the definition, not when there is
// none.
bool GridMapping::locate(double x, double y, double &longitude, double &latitude)
{
    if (projDefinition.empty())
        return false;
    ProjSession session;
    if (!session.start(projDefinition, whyNot))
        return false;
    PJ_COORD in = proj_coord(x * xFactor, y * yFactor, 0.0, 0.0);
    const PJ_COORD out = proj_trans(session.normalised, PJ_FWD, in);
    longitude = out.xy.x;
    latitude = out.xy.y;
    // The two results are written even when this is false and may then be infinite, so look at the
    // return value before using them.
    return std::isfinite(longitude) && std::isfinite(latitude) && std::fabs(latitude) <= 90.0 + 1e-9;
}
