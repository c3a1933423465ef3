#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What a NetCDF file declares, as plain values: its dimensions, its variables
// and their attributes. Holds no handle into the library, so it can be built
// in one place (or process) and interpreted in another.
// An nc_type of numbers (integers of any width, floats, doubles).
bool isNumericNetcdfType(int type);

struct NetcdfAttribute
{
    std::string name;
    bool isText = false;            // NC_CHAR or NC_STRING
    std::string text;               // the text of a text attribute
    std::vector<double> numbers;    // the values of a numeric attribute
};

struct NetcdfDimension
{
    std::string name;
    std::size_t length = 0;
    bool unlimited = false;
};

struct NetcdfVariable
{
    std::string name;
    int type = 0;                   // nc_type
    std::vector<int> dimensions;    // indices into NetcdfSchema::dimensions
    std::vector<NetcdfAttribute> attributes;

    const NetcdfAttribute *attribute(const std::string &attributeName) const;
    // A text attribute's text; empty when it is missing or not text.
    std::string text(const std::string &attributeName) const;
    // A numeric attribute's first value into value; false when there is none.
    bool number(const std::string &attributeName, double &value) const;
    bool isNumeric() const;
};

struct NetcdfSchema
{
    std::vector<NetcdfDimension> dimensions;
    std::vector<NetcdfVariable> variables;

    // Index of the variable named name, or -1.
    int findVariable(const std::string &name) const;
    // The coordinate variable of a dimension: the one-dimensional variable
    // of the dimension's name (in any group) on that dimension; -1 when
    // there is none.
    int coordinateVariable(int dimension) const;
};
