/*
 * Opens a NetCDF file through the C library, flattens its tree of groups into one schema, and
 * reads blocks of values from it. A file is opened, then described, then read: describing fills
 * the table that turns a schema variable's index into the library's group and variable ids, and
 * reading looks the index up there. The public calls take the process-wide lock themselves, while
 * the helpers that walk groups and attributes rely on their caller holding it. Failures come back
 * as false with a text.
 */
#include "formats/netcdf/NetcdfFile.h"

#include <netcdf.h>

#include <mutex>

namespace {

// The netCDF library keeps global state without locks of its own.
std::mutex &libraryLock()
{
    // A function-local static is built on first use, and C++ makes that initialisation
    // thread-safe, so every NetcdfFile object shares this one mutex.
    static std::mutex lock;
    return lock;
}

// The dimension and variable limits apply to the whole file, summed over its groups. Attributes
// past the limit of a variable are left out without an error, and so are groups nested deeper than
// the depth limit.
const int maxDimensions = 1024;
const int maxVariables = 4096;
const int maxAttributes = 256;
const std::size_t maxAttributeValues = 4096;
const int maxGroupDepth = 16;

std::string libraryError(int status)
{
    return nc_strerror(status);
}

// Expects the library lock to be held. False means only that this attribute is dropped;
// describeGroup() carries on with the next one.
bool readAttribute(int handle, int variable, int number, NetcdfAttribute &attribute)
{
    char name[NC_MAX_NAME + 1] = {};
    if (nc_inq_attname(handle, variable, number, name) != NC_NOERR)
        return false;
    nc_type type = 0;
    std::size_t length = 0;
    if (nc_inq_att(handle, variable, name, &type, &length) != NC_NOERR || length > maxAttributeValues)
        return false;
    attribute.name = name;
    if (type == NC_CHAR) {
        attribute.isText = true;
        attribute.text.assign(length, '\0');
        if (length > 0 && nc_get_att_text(handle, variable, name, &attribute.text[0]) != NC_NOERR)
            return false;
        // Writers often count a closing zero byte into the length.
        const std::size_t end = attribute.text.find('\0');
        // Cuts at the first zero byte, wherever it is: "m\0\0" with length 3 becomes "m".
        if (end != std::string::npos)
            attribute.text.resize(end);
        return true;
    }
    if (type == NC_STRING) {
        attribute.isText = true;
        if (length == 0)
            return true;
        std::vector<char *> strings(length, nullptr);
        if (nc_get_att_string(handle, variable, name, strings.data()) != NC_NOERR)
            return false;
        // Only the first string of an array is kept. It has to be copied before the next call,
        // which frees the memory the library allocated for the strings.
        attribute.text = strings[0] ? strings[0] : "";
        nc_free_string(length, strings.data());
        return true;
    }
    if (!isNumericNetcdfType(type))
        return false;   // compound, enum, opaque or variable-length: nothing we use
    // The library converts whatever numeric type is stored to double. A length of zero succeeds
    // with an empty list.
    attribute.numbers.assign(length, 0.0);
    return length == 0 || nc_get_att_double(handle, variable, name, attribute.numbers.data()) == NC_NOERR;
}

} // namespace

NetcdfFile::~NetcdfFile()
{
    close();
}

bool NetcdfFile::open(const std::string &path, std::string &error)
{
    // Has to come before the guard: close() takes the same mutex, which is not recursive, so the
    // reverse order would deadlock. If opening then fails, the handle stays at -1 and isOpen() is
    // false.
    close();
    std::lock_guard<std::mutex> guard(libraryLock());
    int id = -1;
    const int status = nc_open(path.c_str(), NC_NOWRITE, &id);
    if (status != NC_NOERR) {
        error = libraryError(status);
        return false;
    }
    handle = id;
    return true;
}

void NetcdfFile::close()
{
    if (handle < 0)
        return;
    std::lock_guard<std::mutex> guard(libraryLock());
    nc_close(handle);
    handle = -1;
}

bool NetcdfFile::describe(NetcdfSchema &schema, std::string &error) const
{
    schema = NetcdfSchema();
    // Cleared together with the schema, since both are filled in step and share their indices.
    locations.clear();
    std::lock_guard<std::mutex> guard(libraryLock());
    // Dimension ids are unique within a file: schema.dimensions[k] is the one of ids[k].
    std::vector<int> ids;
    // The lock taken here covers the whole recursion; describeGroup() must not take it again.
    return describeGroup(handle, std::string(), 0, schema, ids, error);
}

bool NetcdfFile::describeGroup(int group, const std::string &prefix, int depth, NetcdfSchema &schema,
                               std::vector<int> &ids, std::string &error) const
{
    int dimensionCount = 0;
    int variableCount = 0;
    int status = nc_inq(group, &dimensionCount, &variableCount, nullptr, nullptr);
    if (status != NC_NOERR) {
        error = libraryError(status);
        return false;
    }
    // Checked before anything is allocated from these counts. The sums include the groups already
    // visited: 1000 dimensions so far and 30 here make 1030, over 1024, and the file is refused.
    if (dimensionCount < 0 || dimensionCount > maxDimensions || variableCount < 0 || variableCount > maxVariables
        || ids.size() + static_cast<std::size_t>(dimensionCount) > static_cast<std::size_t>(maxDimensions)
        || schema.variables.size() + static_cast<std::size_t>(variableCount) > static_cast<std::size_t>(maxVariables)) {
        error = "it declares " + std::to_string(ids.size() + static_cast<std::size_t>(dimensionCount))
              + " dimensions and " + std::to_string(schema.variables.size() + static_cast<std::size_t>(variableCount))
              + " variables, more than a dataset holds";
        return false;
    }
    // In a netCDF-4 file dimension ids need not run 0, 1, 2, ...: ask for them.
    std::vector<int> own(static_cast<std::size_t>(dimensionCount));
    int listed = 0;
    // The final 0 leaves out the dimensions of parent groups, which are already in ids.
    if (dimensionCount > 0 && nc_inq_dimids(group, &listed, own.data(), 0) != NC_NOERR)
        listed = 0;
    // Without a usable list, fall back on ids 0 to dimensionCount - 1.
    if (listed != dimensionCount) {
        for (int k = 0; k < dimensionCount; ++k)
            own[static_cast<std::size_t>(k)] = k;
    }
    std::vector<int> unlimitedIds;
    int unlimitedCount = 0;
    // Asked twice, first for the count and then for the ids, because a netCDF-4 group can have
    // several unlimited dimensions. If the query fails, the dimensions are taken as fixed.
    if (nc_inq_unlimdims(group, &unlimitedCount, nullptr) == NC_NOERR && unlimitedCount > 0
        && unlimitedCount <= maxDimensions) {
        unlimitedIds.resize(static_cast<std::size_t>(unlimitedCount));
        nc_inq_unlimdims(group, &unlimitedCount, unlimitedIds.data());
    }
    for (int id : own) {
        char name[NC_MAX_NAME + 1] = {};
        std::size_t length = 0;
        status = nc_inq_dim(group, id, name, &length);
        if (status != NC_NOERR) {
            error = libraryError(status);
            return false;
        }
        NetcdfDimension dimension;
        dimension.name = name;
        dimension.length = length;
        for (int u : unlimitedIds)
            dimension.unlimited = dimension.unlimited || u == id;
        schema.dimensions.push_back(dimension);
        ids.push_back(id);
    }
    // Turns a library id into an index of schema.dimensions: with ids {4, 7}, id 7 gives 1. The
    // dimensions of enclosing groups are found too, as ids is shared down the recursion.
    const auto dimensionIndex = [&ids](int id) {
        for (std::size_t k = 0; k < ids.size(); ++k) {
            if (ids[k] == id)
                return static_cast<int>(k);
        }
        return -1;
    };
    for (int v = 0; v < variableCount; ++v) {
        char name[NC_MAX_NAME + 1] = {};
        nc_type type = 0;
        int rank = 0;
        int attributeCount = 0;
        status = nc_inq_var(group, v, name, &type, &rank, nullptr, &attributeCount);
        if (status != NC_NOERR || rank < 0 || rank > NC_MAX_VAR_DIMS) {
            error = status != NC_NOERR ? libraryError(status) : "a variable has an impossible rank";
            return false;
        }
        NetcdfVariable variable;
        variable.name = prefix + name;
        variable.type = type;
        std::vector<int> dimensionIds(static_cast<std::size_t>(rank));
        if (rank > 0 && nc_inq_vardimid(group, v, dimensionIds.data()) != NC_NOERR) {
            error = "variable '" + variable.name + "' has unreadable dimensions";
            return false;
        }
        for (int id : dimensionIds) {
            const int index = dimensionIndex(id);
            if (index < 0) {
                // A dimension of a sibling group, not visible here: not ours to show.
                variable.type = 0;
                break;
            }
            variable.dimensions.push_back(index);
        }
        const int attributesRead = attributeCount < maxAttributes ? attributeCount : maxAttributes;
        for (int a = 0; a < attributesRead; ++a) {
            NetcdfAttribute attribute;
            if (readAttribute(group, v, a, attribute))
                variable.attributes.push_back(attribute);
        }
        // Both lists grow together, so that locations[k] belongs to schema.variables[k]. A
        // variable with a dimension that was not found is therefore still added, with type 0,
        // rather than skipped.
        schema.variables.push_back(variable);
        locations.emplace_back(group, v);
    }
    // The groups inside, depth first; their variables see this group's
    // dimensions, and are named group/variable.
    int groupCount = 0;
    // Reaching the depth limit is not an error: the groups further in are just not listed.
    if (depth >= maxGroupDepth || nc_inq_grps(group, &groupCount, nullptr) != NC_NOERR || groupCount <= 0)
        return true;
    if (groupCount > maxVariables) {
        error = "it declares " + std::to_string(groupCount) + " groups, more than a dataset holds";
        return false;
    }
    std::vector<int> groups(static_cast<std::size_t>(groupCount));
    if (nc_inq_grps(group, &groupCount, groups.data()) != NC_NOERR)
        return true;
    // A group whose name cannot be read is passed over with all it holds, but a failure inside a
    // named group ends the whole description. Prefixes add up on the way down, so variable t in
    // group b of group a becomes "a/b/t".
    for (int inner : groups) {
        char name[NC_MAX_NAME + 1] = {};
        if (nc_inq_grpname(inner, name) != NC_NOERR)
            continue;
        if (!describeGroup(inner, prefix + name + "/", depth + 1, schema, ids, error))
            return false;
    }
    return true;
}

// Shared body of both readValues(); read is the library function whose output type matches Value.
// start and count need one entry per dimension of the variable, because the library receives bare
// pointers and takes as many entries as the rank.
template <typename Value, typename Read>
bool NetcdfFile::readWith(int variable, const std::vector<std::size_t> &start,
                          const std::vector<std::size_t> &count, std::vector<Value> &values, Read read,
                          std::string &error) const
{
    // Starting from 1 gives a scalar, whose count is empty, its single value; counts {2, 3, 4}
    // give 24.
    std::size_t total = 1;
    for (std::size_t c : count)
        total *= c;
    values.resize(total);
    std::lock_guard<std::mutex> guard(libraryLock());
    // Before describe() has filled locations, every index ends here. The negative test comes
    // first, as the cast would turn -1 into a huge number.
    if (variable < 0 || static_cast<std::size_t>(variable) >= locations.size()) {
        values.clear();
        error = "no such variable";
        return false;
    }
    const std::pair<int, int> &location = locations[static_cast<std::size_t>(variable)];
    const int status = read(location.first, location.second, start.data(), count.data(), values.data());
    if (status != NC_NOERR) {
        // The buffer may be partly filled after a failure, so it is emptied rather than handed on.
        values.clear();
        error = libraryError(status);
        return false;
    }
    return true;
}

bool NetcdfFile::readValues(int variable, const std::vector<std::size_t> &start,
                            const std::vector<std::size_t> &count, std::vector<double> &values,
                            std::string &error) const
{
    return readWith(variable, start, count, values, nc_get_vara_double, error);
}

bool NetcdfFile::readValues(int variable, const std::vector<std::size_t> &start,
                            const std::vector<std::size_t> &count, std::vector<float> &values,
                            std::string &error) const
{
    // Stored doubles beyond the range of float make the library report a range error, which fails
    // the whole read; the double overload takes them.
    return readWith(variable, start, count, values, nc_get_vara_float, error);
}
