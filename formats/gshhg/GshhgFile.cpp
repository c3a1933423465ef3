/*
 * Reads a binned GSHHG netCDF file into map lines, bin by bin. The file's arrays are first loaded
 * whole and then checked against each other; only after that are they followed from bin to segment
 * to point, without further bounds checks. Shorelines and the other kinds store point counts and
 * levels differently, but both end up in the same arrays, so the decoding is shared. The result is
 * handed over only when complete.
 */
#include "formats/gshhg/GshhgFile.h"

#include <netcdf.h>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace {

// The handle of an open file, closed on every way out.
class OpenFile
{
public:
    explicit OpenFile(const std::string &path) { status = nc_open(path.c_str(), NC_NOWRITE, &id); }
    ~OpenFile()
    {
        // After a failed open there is no handle to close.
        if (status == NC_NOERR)
            nc_close(id);
    }
    // A copy would close the same handle a second time.
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;

    int status = NC_NOERR;
    int id = -1;
};

// One variable of the file read whole; false, naming it in error, when it is
// missing or is not one-dimensional.
template <typename T>
bool readVariable(int file, const char *name, std::vector<T> &values, std::string &error)
{
    // The template serves int and short only: whatever is not int is read by the short call below.
    int variable = -1;
    int dimensions = 0;
    int dimension = -1;
    std::size_t length = 0;
    if (nc_inq_varid(file, name, &variable) != NC_NOERR || nc_inq_varndims(file, variable, &dimensions) != NC_NOERR
        || dimensions != 1 || nc_inq_vardimid(file, variable, &dimension) != NC_NOERR
        || nc_inq_dimlen(file, dimension, &length) != NC_NOERR) {
        error = std::string("not a binned GSHHG file: no variable ") + name;
        return false;
    }
    values.resize(length);
    int status = NC_NOERR;
    // An empty variable is a success, and there is nothing to fetch into an empty vector.
    if (length == 0)
        return true;
    if constexpr (std::is_same_v<T, int>)
        status = nc_get_var_int(file, variable, values.data());
    else
        status = nc_get_var_short(file, variable, values.data());
    if (status != NC_NOERR) {
        error = std::string("cannot read ") + name + ": " + nc_strerror(status);
        return false;
    }
    return true;
}

bool readScalar(int file, const char *name, int &value, std::string &error)
{
    // A single number is stored as a one-dimensional variable of length 1, so the array reader
    // serves here too.
    std::vector<int> values;
    if (!readVariable(file, name, values, error))
        return false;
    if (values.size() != 1) {
        error = std::string("not a binned GSHHG file: ") + name + " is not one number";
        return false;
    }
    value = values[0];
    return true;
}

// What a shoreline or border file holds, in the file's own arrays.
struct Segments
{
    int binMinutes = 0;
    int binColumns = 0;
    int binRows = 0;
    // Indexed by bin: the first of its consecutive segments, and how many there are.
    std::vector<int> binFirstSegment;
    std::vector<short> binSegments;
    // Indexed by segment, like the two arrays after it: where its points begin in the offset
    // arrays.
    std::vector<int> firstPoint;
    std::vector<int> pointCount;
    std::vector<int> level;
    // Indexed by point: the distance east and north of the bin's south-west corner, in steps of
    // 1/65535 of a bin.
    std::vector<short> lonOffset;
    std::vector<short> latOffset;
};

// Fills the arrays without comparing them, so consistent() must pass before any of their indices
// is followed.
bool readSegments(int file, GshhgFile::Kind kind, Segments &s, std::string &error)
{
    if (!readScalar(file, "Bin_size_in_minutes", s.binMinutes, error)
        || !readScalar(file, "N_bins_in_360_longitude_range", s.binColumns, error)
        || !readScalar(file, "N_bins_in_180_degree_latitude_range", s.binRows, error)
        || !readVariable(file, "Id_of_first_segment_in_a_bin", s.binFirstSegment, error)
        || !readVariable(file, "N_segments_in_a_bin", s.binSegments, error)
        || !readVariable(file, "Id_of_first_point_in_a_segment", s.firstPoint, error)
        || !readVariable(file, "Relative_longitude_from_SW_corner_of_bin", s.lonOffset, error)
        || !readVariable(file, "Relative_latitude_from_SW_corner_of_bin", s.latOffset, error))
        return false;
    if (kind == GshhgFile::Kind::Shorelines) {
        std::vector<int> packed;
        if (!readVariable(file, "Embedded_npts_levels_exit_entry_for_a_segment", packed, error))
            return false;
        s.pointCount.resize(packed.size());
        s.level.resize(packed.size());
        for (std::size_t k = 0; k < packed.size(); ++k) {
            // The count sits from bit 9 up and the level in bits 6 to 8: 2688 is 5 * 512 + 2 * 64,
            // so 5 points at level 2. The unsigned shift keeps a set top bit from making the count
            // negative.
            s.pointCount[k] = static_cast<int>(static_cast<std::uint32_t>(packed[k]) >> 9);
            s.level[k] = (packed[k] >> 6) & 7;
        }
    } else {
        std::vector<short> counts;
        std::vector<short> levels;
        if (!readVariable(file, "N_points_for_a_segment", counts, error)
            || !readVariable(file, "Hierarchial_level_of_a_segment", levels, error))
            return false;
        s.pointCount.assign(counts.begin(), counts.end());
        s.level.assign(levels.begin(), levels.end());
    }
    return true;
}

// Every index the arrays hold stays within them, so the decoding reads no
// byte outside what the file gave.
bool consistent(const Segments &s, std::string &error)
{
    // The bins must tile the globe exactly: bins of 1200 minutes need 18 columns (21600 minutes)
    // and 9 rows (10800 minutes), 162 bins in all. The products are taken in 64 bits because the
    // numbers are still unchecked.
    const long long bins = static_cast<long long>(s.binColumns) * s.binRows;
    bool fits = s.binMinutes > 0 && s.binColumns > 0 && s.binRows > 0
                && static_cast<long long>(s.binColumns) * s.binMinutes == 360 * 60
                && static_cast<long long>(s.binRows) * s.binMinutes == 180 * 60
                && s.binFirstSegment.size() == static_cast<std::size_t>(bins) && s.binSegments.size() == s.binFirstSegment.size()
                && s.firstPoint.size() == s.pointCount.size() && s.level.size() == s.pointCount.size()
                && s.lonOffset.size() == s.latOffset.size();
    const long long segments = static_cast<long long>(s.pointCount.size());
    const long long points = static_cast<long long>(s.lonOffset.size());
    // The loops run only while fits holds, so the array sizes are known to agree before they are
    // indexed. The sums are 64-bit, so a huge first index cannot wrap round and pass.
    for (std::size_t b = 0; fits && b < s.binFirstSegment.size(); ++b)
        fits = s.binFirstSegment[b] >= 0 && s.binSegments[b] >= 0
               && static_cast<long long>(s.binFirstSegment[b]) + s.binSegments[b] <= segments;
    for (std::size_t k = 0; fits && k < s.pointCount.size(); ++k)
        fits = s.firstPoint[k] >= 0 && s.pointCount[k] >= 0
               && static_cast<long long>(s.firstPoint[k]) + s.pointCount[k] <= points;
    if (!fits)
        error = "not a binned GSHHG file: its bins, segments and points do not agree";
    return fits;
}

// Shorelines keep levels 1 to 4, the other kinds level 1 only. The three packed bits can also give
// 0 or 5 to 7, which are dropped.
bool keptLevel(GshhgFile::Kind kind, int level)
{
    return kind == GshhgFile::Kind::Shorelines ? level >= 1 && level <= 4 : level == 1;
}

} // namespace

bool GshhgFile::read(const std::string &path, Kind kind, MapLines &lines, std::string &error)
{
    // Emptied at once and assigned only at the end, so a failed read leaves no lines from an
    // earlier file or from half of this one.
    lines = MapLines();
    OpenFile file(path);
    if (file.status != NC_NOERR) {
        error = nc_strerror(file.status);
        return false;
    }
    Segments s;
    if (!readSegments(file.id, kind, s, error) || !consistent(s, error))
        return false;

    const double binDegrees = s.binMinutes / 60.0;
    // Offset 65535 lands on the far edge of the bin, where the next bin's offset 0 lies, so lines
    // meet across bins.
    const double perStep = binDegrees / 65535.0;
    MapLines result;
    result.reset(binDegrees);
    std::vector<float> lonLat;
    // The checks above limit the bins to 21600 x 10800, so this product fits an int.
    for (int b = 0; b < s.binColumns * s.binRows; ++b) {
        // Called for every bin, also one without segments, so that the bins in the result keep the
        // file's numbering.
        result.startBin();
        // Bins run eastward from longitude 0, row by row from the north pole down. With 18 columns
        // of 20 degrees, bin 20 is column 2 of row 1, so its west edge is 40 and its south edge 90
        // - 2 * 20 = 50.
        const double west = (b % s.binColumns) * binDegrees;
        const double south = 90.0 - (b / s.binColumns + 1) * binDegrees;
        const int first = s.binFirstSegment[static_cast<std::size_t>(b)];
        for (int k = first; k < first + s.binSegments[static_cast<std::size_t>(b)]; ++k) {
            const std::size_t segment = static_cast<std::size_t>(k);
            if (!keptLevel(kind, s.level[segment]))
                continue;
            const int count = s.pointCount[segment];
            // Longitude and latitude alternate, two floats a point; the buffer is reused from one
            // segment to the next.
            lonLat.resize(2 * static_cast<std::size_t>(count));
            for (int p = 0; p < count; ++p) {
                const std::size_t at = static_cast<std::size_t>(s.firstPoint[segment] + p);
                // The offsets are unsigned 16-bit numbers in a signed variable.
                lonLat[2 * static_cast<std::size_t>(p)] =
                    float(west + static_cast<std::uint16_t>(s.lonOffset[at]) * perStep);
                // A stored -1 reads as 65535, the bin's northern edge, not as a point just south
                // of the bin.
                lonLat[2 * static_cast<std::size_t>(p) + 1] =
                    float(south + static_cast<std::uint16_t>(s.latOffset[at]) * perStep);
            }
            result.addLine(lonLat.data(), count, s.level[segment]);
        }
    }
    result.finish();
    lines = std::move(result);
    return true;
}
