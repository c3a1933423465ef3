/*
 * Decodes fuzz bytes into netCDF library calls, then opens the resulting file as a dataset and
 * reads it. A ByteReader hands out the bytes in order while build() draws the format, the
 * dimensions, the variables with their attributes and finally the values. Adding or removing a
 * draw therefore shifts the meaning of all later bytes in saved inputs. A definition the library
 * refuses is mostly skipped, so the rest of the input still counts.
 */
#include "fuzz/NetcdfInputs.h"

#include "dataset/Dataset.h"
#include "formats/netcdf/NetcdfReader.h"

#include <netcdf.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Reads the input bytes in order; past the end every read gives 0.
class ByteReader
{
public:
    ByteReader(const std::uint8_t *data, std::size_t size) : data(data), size(size) {}
    unsigned byte() { return at < size ? data[at++] : 0u; }
    // Gives 0 to count - 1 from one byte: byte 13 below 8 gives 5. A count of 0 consumes nothing.
    unsigned below(unsigned count) { return count == 0 ? 0 : byte() % count; }
    // One byte picks the case and the last two cases draw more. In case 6 a byte 129 gives (129 -
    // 128) * 0.5 = 0.5; the default case spans -30000 to 35535. Once the input is used up, the
    // result is 0.
    double number()
    {
        switch (below(8)) {
        case 0: return 0.0;
        case 1: return -1.0;
        case 2: return 1e20;
        case 3: return -32767.0;
        case 4: return 9.969209968386869e36;
        case 5: return std::numeric_limits<double>::quiet_NaN();
        case 6: return double(int(byte()) - 128) * 0.5;
        default: return double(byte() | (byte() << 8)) - 30000.0;
        }
    }

private:
    // Borrowed, so the input must outlive the reader.
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at = 0;
};

// build() indexes these tables with their lengths written out as numbers: 8 here, then 16, 11, 5,
// 20 and 7. A change to a table needs the same change there, or entries stay unused or are read
// past the end.
const char *const dimensionNames[] = {"time", "lat", "lon", "x", "y", "depth", "level", "n"};
const char *const variableNames[] = {"u", "v", "lat", "lon", "time", "x", "y", "depth", "uo", "vo",
                                     "u10", "v10", "mask", "temp", "level", "water_u"};
// The order matters: the first six are the types classic formats accept, and the first five,
// without NC_CHAR, are those drawn for numeric attributes.
const nc_type types[] = {NC_BYTE, NC_SHORT, NC_INT, NC_FLOAT, NC_DOUBLE, NC_CHAR,
                         NC_UBYTE, NC_USHORT, NC_UINT, NC_INT64, NC_UINT64};
const char *const textAttributes[] = {"units", "axis", "standard_name", "calendar", "positive"};
const char *const textValues[] = {"degrees_east", "degrees_north", "X", "Y", "T", "Z", "hours since 2000-01-01",
                                  "days since 1-1-1", "eastward_wind", "northward_wind", "sea_water_x_velocity",
                                  "sea_water_y_velocity", "noleap", "360_day", "m", "", "since", "longitude",
                                  "latitude", "time"};
const char *const numericAttributes[] = {"scale_factor", "add_offset", "_FillValue", "missing_value",
                                         "valid_min", "valid_max", "valid_range"};

bool build(ByteReader &in, const std::string &path)
{
    const unsigned format = in.below(3);
    // NC_CLOBBER replaces the file the previous input left at the same path.
    const int mode = NC_CLOBBER | (format == 0 ? 0 : format == 1 ? NC_64BIT_OFFSET : NC_NETCDF4);
    int file = -1;
    if (nc_create(path.c_str(), mode, &file) != NC_NOERR)
        return false;
    const int dimensionCount = 1 + int(in.below(4));
    std::vector<int> dims;
    for (int d = 0; d < dimensionCount; ++d) {
        const bool unlimited = in.below(4) == 0;
        const size_t length = in.below(7);
        int id = -1;
        // Classic formats allow one record dimension; a length 0 fixed
        // dimension is not allowed at all: the library refuses those, fine.
        if (nc_def_dim(file, dimensionNames[in.below(8)], unlimited ? NC_UNLIMITED : length, &id) == NC_NOERR)
            dims.push_back(id);
    }
    struct Var { int id; nc_type type; std::vector<int> dims; };
    std::vector<Var> vars;
    const int variableCount = int(in.below(8));
    // Without a dimension there is nothing to pick from, and the index into dims below would be
    // out of range.
    for (int k = 0; k < variableCount && !dims.empty(); ++k) {
        Var var;
        var.type = types[in.below(format == 2 ? 11 : 6)];
        // Rank 0 makes a scalar, and the same dimension may be drawn more than once for a
        // variable.
        const unsigned rank = in.below(5);
        for (unsigned r = 0; r < rank; ++r)
            var.dims.push_back(dims[in.below(unsigned(dims.size()))]);
        if (nc_def_var(file, variableNames[in.below(16)], var.type, int(var.dims.size()), var.dims.data(), &var.id)
            != NC_NOERR)
            continue;
        const unsigned attributes = in.below(5);
        for (unsigned a = 0; a < attributes; ++a) {
            if (in.below(2) == 0) {
                const std::string value = textValues[in.below(20)];
                nc_put_att_text(file, var.id, textAttributes[in.below(5)], value.size(), value.c_str());
            } else {
                // All three are drawn before the type and length are known, so the bytes used do
                // not depend on how many are stored.
                double values[3] = {in.number(), in.number(), in.number()};
                const nc_type type = types[in.below(5)];
                if (type == NC_CHAR)
                    continue;
                const std::string name = numericAttributes[in.below(7)];
                const size_t length = 1 + in.below(3);
                // The library refuses a fill value of another type than its
                // variable's; netCDF 4.9 then leaks the fill value set before.
                if (name == "_FillValue" && type != var.type)
                    continue;
                nc_put_att_double(file, var.id, name.c_str(), type, length, values);
            }
        }
        vars.push_back(var);
    }
    // Classic formats take data only after define mode has ended.
    if (nc_enddef(file) != NC_NOERR) {
        nc_close(file);
        return false;
    }
    // A record dimension is as long as the data written along it.
    int unlimited = -1;
    // Stays -1, which matches no dimension, when the file has no record dimension.
    nc_inq_unlimdim(file, &unlimited);
    for (const Var &var : vars) {
        // The library does not convert numbers to text, so character variables get no data.
        if (var.type == NC_CHAR)
            continue;
        std::vector<size_t> start(var.dims.size(), 0);
        std::vector<size_t> count;
        // Starting at 1 gives a scalar its single value.
        size_t total = 1;
        for (int id : var.dims) {
            size_t length = 0;
            nc_inq_dimlen(file, id, &length);
            // Only while no records exist is a length of 0 to 3 drawn; after one variable has
            // written 3 records, later ones see 3 and use it.
            if (id == unlimited && length == 0)
                length = in.below(4);
            count.push_back(length);
            total *= length;
        }
        // Limits the memory one variable can take; four fixed dimensions of length 6 need 6 * 6 *
        // 6 * 6 = 1296 values.
        if (total == 0 || total > 4096)
            continue;
        std::vector<double> values(total);
        for (double &value : values)
            value = in.number();
        // The result is ignored: a value out of range for the variable's type is an error to the
        // library but no reason to drop the file.
        nc_put_vara_double(file, var.id, start.data(), count.data(), values.data());
    }
    return nc_close(file) == NC_NOERR;
}

} // namespace

bool writeNetcdfInput(const std::uint8_t *data, std::size_t size, const std::string &path)
{
    ByteReader in(data, size);
    return build(in, path);
}

bool runNetcdfInput(const std::uint8_t *data, std::size_t size, const std::string &folder)
{
    const std::string path = folder + "/input.nc";
    if (!writeNetcdfInput(data, size, path))
        return false;
    Dataset dataset;
    if (!dataset.open(std::make_shared<NetcdfReader>(path, DatasetOptions())))
        return false;
    const int timesteps = dataset.getTimesteps();
    std::vector<std::vector<float>> values;
    // A timestep that fails to read is acceptable, so the result is not checked; the limit of 16
    // bounds the time per input.
    for (int t = 0; t < timesteps && t < 16; ++t)
        dataset.getReader()->readTimestep(t, values);
    return true;
}
