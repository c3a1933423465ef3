/*
 * Answers lookups on a schema already held in memory, by linear search; of the NetCDF library it
 * uses only the type constants. Absence is an ordinary result, told by null, an empty string,
 * false or -1, so callers must test before use.
 */
#include "formats/netcdf/NetcdfSchema.h"

#include <netcdf.h>

// The pointer leads into attributes and dangles once that vector reallocates.
const NetcdfAttribute *NetcdfVariable::attribute(const std::string &attributeName) const
{
    for (const NetcdfAttribute &a : attributes) {
        if (a.name == attributeName)
            return &a;
    }
    return nullptr;
}

// A numeric attribute gives the same empty string as an absent one.
std::string NetcdfVariable::text(const std::string &attributeName) const
{
    const NetcdfAttribute *a = attribute(attributeName);
    return a && a->isText ? a->text : std::string();
}

// Takes the first element of an array; on false, value keeps what the caller put there.
bool NetcdfVariable::number(const std::string &attributeName, double &value) const
{
    const NetcdfAttribute *a = attribute(attributeName);
    if (!a || a->isText || a->numbers.empty())
        return false;
    value = a->numbers.front();
    return true;
}

bool isNumericNetcdfType(int type)
{
    switch (type) {
    case NC_BYTE: case NC_UBYTE: case NC_SHORT: case NC_USHORT: case NC_INT: case NC_UINT:
    case NC_INT64: case NC_UINT64: case NC_FLOAT: case NC_DOUBLE:
        return true;
    // NC_CHAR, NC_STRING and user-defined types end here.
    default:
        return false;
    }
}

bool NetcdfVariable::isNumeric() const
{
    return isNumericNetcdfType(type);
}

int NetcdfSchema::findVariable(const std::string &name) const
{
    for (std::size_t k = 0; k < variables.size(); ++k) {
        if (variables[k].name == name)
            return static_cast<int>(k);
    }
    return -1;
}

int NetcdfSchema::coordinateVariable(int dimension) const
{
    if (dimension < 0 || dimension >= static_cast<int>(dimensions.size()))
        return -1;
    const std::string &name = dimensions[static_cast<std::size_t>(dimension)].name;
    // In a group the variable is named group/name.
    for (std::size_t k = 0; k < variables.size(); ++k) {
        const NetcdfVariable &v = variables[k];
        if (v.dimensions.size() != 1 || v.dimensions.front() != dimension || v.name.size() < name.size())
            continue;
        // The size check above keeps this from wrapping. For dimension lat, grid/lat gives 5 with
        // a slash before it and matches; xlat gives 1 and fails.
        const std::size_t at = v.name.size() - name.size();
        if (v.name.compare(at, name.size(), name) == 0 && (at == 0 || v.name[at - 1] == '/'))
            return static_cast<int>(k);
    }
    return -1;
}
