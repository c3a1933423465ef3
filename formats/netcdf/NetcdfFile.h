#pragma once

#include "formats/netcdf/NetcdfSchema.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// One open NetCDF file (classic, 64-bit offset or netCDF-4), the only place
// that calls the netCDF C library. The library is not thread-safe: every
// call runs under one process-wide lock. Requests and results are plain
// values (a schema, arrays of numbers, error texts), never handles into the
// library, so this boundary can move into a separate process unchanged.
class NetcdfFile
{
public:
    NetcdfFile() = default;
    ~NetcdfFile();
    NetcdfFile(const NetcdfFile &) = delete;
    NetcdfFile &operator=(const NetcdfFile &) = delete;

    // Opens path read-only; false with the library's reason in error.
    bool open(const std::string &path, std::string &error);
    void close();
    bool isOpen() const { return handle >= 0; }

    // Dimensions, variables and attributes of the root group and of the
    // groups inside it (depth first, each group after its parent's variables;
    // a variable of a group is named "group/variable"). Declarations
    // beyond sane counts (thousands of dimensions or variables, attributes of
    // more than a few thousand values) are refused or skipped rather than
    // read, since the header is outside input.
    bool describe(NetcdfSchema &schema, std::string &error) const;

    // The hyperslab start/count of variable, in the variable's dimension
    // order, as doubles or as floats (for float variables the library then
    // converts nothing, and the values take half the memory). values is
    // resized to the product of count.
    bool readValues(int variable, const std::vector<std::size_t> &start,
                    const std::vector<std::size_t> &count, std::vector<double> &values,
                    std::string &error) const;
    bool readValues(int variable, const std::vector<std::size_t> &start,
                    const std::vector<std::size_t> &count, std::vector<float> &values,
                    std::string &error) const;

private:
    template <typename Value, typename Read>
    bool readWith(int variable, const std::vector<std::size_t> &start, const std::vector<std::size_t> &count,
                  std::vector<Value> &values, Read read, std::string &error) const;

    // describe() for one group and those inside it; ids[k] is the library's
    // id of schema.dimensions[k].
    bool describeGroup(int group, const std::string &prefix, int depth, NetcdfSchema &schema, std::vector<int> &ids,
                       std::string &error) const;

    int handle = -1;
    // [k]: the group and variable id of schema variable k, as describe() found them.
    mutable std::vector<std::pair<int, int>> locations;
};
