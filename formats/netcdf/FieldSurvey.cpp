/*
 * Decides once, in the constructor, which variables are fields, and keeps the roles of every
 * variable for later queries. First it marks the variables that others refer to as coordinates,
 * bounds or mappings, then it works out roles and collects the data variables with an area grid.
 * whyNothingToShow() goes back over the same results to explain an empty list. The survey holds a
 * reference to the schema, which must outlive it and keep its variables in place.
 */
#include "formats/netcdf/FieldSurvey.h"

#include <algorithm>
#include <sstream>

namespace {

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string> &names)
{
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k)
        text += (k == 0 ? "" : k + 1 == names.size() ? " and " : ", ") + names[k];
    return text;
}

std::vector<std::string> words(const std::string &text)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        found.push_back(word);
    return found;
}

} // namespace

FieldSurvey::FieldSurvey(const NetcdfSchema &schema)
    : schema(schema),
      describesOthers(schema.variables.size(), false)
{
    // Marks the variable that name refers to, seen from the variable by: for "g/temp" naming
    // "lat", "g/lat" is tried before "lat". Names that match nothing are ignored.
    const auto mark = [&](const NetcdfVariable &by, const std::string &name) {
        const std::size_t slash = by.name.rfind('/');
        int k = slash == std::string::npos ? -1 : schema.findVariable(by.name.substr(0, slash + 1) + name);
        if (k < 0)
            k = schema.findVariable(name);
        if (k >= 0)
            describesOthers[static_cast<std::size_t>(k)] = true;
    };
    // This loop must finish before the next one starts, because isDataVariable() reads the marks
    // and a variable may be referred to by one that comes later in the file.
    for (const NetcdfVariable &variable : schema.variables) {
        for (const char *attribute : {"coordinates", "bounds", "grid_mapping", "climatology"}) {
            for (const std::string &name : words(variable.text(attribute)))
                mark(variable, name);
        }
    }
    for (std::size_t k = 0; k < schema.variables.size(); ++k) {
        const int index = static_cast<int>(k);
        // One entry is pushed for every variable, so that variableRoles stays aligned with
        // schema.variables. With fewer than two dimensions it is a default entry, whose x and y of
        // -1 make hasGrid() false.
        variableRoles.push_back(schema.variables[k].dimensions.size() >= 2 ? DimensionRoles::of(schema, index)
                                                                            : DimensionRoles());
        if (isDataVariable(index) && variableRoles.back().hasAreaGrid(schema))
            fieldVariables.push_back(index);
    }
}

bool FieldSurvey::isField(int variable) const
{
    return std::find(fieldVariables.begin(), fieldVariables.end(), variable) != fieldVariables.end();
}

bool FieldSurvey::isDataVariable(int variable) const
{
    const NetcdfVariable &v = schema.variables[static_cast<std::size_t>(variable)];
    if (!v.isNumeric() || describesOthers[static_cast<std::size_t>(variable)])
        return false;
    // A one-dimensional variable that is the coordinate variable of its own dimension is an axis,
    // even if no attribute refers to it.
    return !(v.dimensions.size() == 1 && schema.coordinateVariable(v.dimensions.front()) == variable);
}

std::string FieldSurvey::whyNothingToShow() const
{
    // The reasons below run from the most general to the most particular, and the first that
    // applies is returned.
    if (!fieldVariables.empty())
        return std::string();
    std::vector<int> data;
    for (std::size_t k = 0; k < schema.variables.size(); ++k) {
        if (isDataVariable(static_cast<int>(k)))
            data.push_back(static_cast<int>(k));
    }
    if (schema.variables.empty())
        return "it holds no variables.";
    if (data.empty()) {
        std::vector<std::string> names;
        for (const NetcdfVariable &variable : schema.variables)
            names.push_back(variable.name);
        return "it holds no data variable, only coordinates and descriptions (" + listed(names) + ").";
    }
    // data is not empty here, so this is true only if each data variable really has a group path.
    const bool allInGroups = std::all_of(data.begin(), data.end(), [this](int k) {
        return schema.variables[static_cast<std::size_t>(k)].name.find('/') != std::string::npos;
    });
    std::string groups;
    if (allInGroups) {
        std::vector<std::string> paths;
        for (int k : data) {
            const std::string &name = schema.variables[static_cast<std::size_t>(k)].name;
            // The path without its last slash: "a/b/temp" gives "a/b". Each group is listed once,
            // however many variables it holds.
            const std::string path = name.substr(0, name.rfind('/'));
            if (std::find(paths.begin(), paths.end(), path) == paths.end())
                paths.push_back(path);
        }
        groups = "all data lies in groups (" + listed(paths) + "), and ";
    }
    // There are no fields, so a data variable that has a grid must be shorter than 2 along x or y.
    // The first one serves as the example, with its x length before its y length.
    for (int k : data) {
        const DimensionRoles &r = variableRoles[static_cast<std::size_t>(k)];
        if (!r.hasGrid())
            continue;
        return groups + "no variable has at least 2 × 2 nodes (" + schema.variables[static_cast<std::size_t>(k)].name
             + " is " + std::to_string(schema.dimensions[static_cast<std::size_t>(r.x)].length) + " × "
             + std::to_string(schema.dimensions[static_cast<std::size_t>(r.y)].length) + ").";
    }
    // No variable has two dimensions besides the time: name the first that has any.
    for (int k : data) {
        const NetcdfVariable &variable = schema.variables[static_cast<std::size_t>(k)];
        if (variable.dimensions.empty())
            continue;
        std::vector<std::string> along;
        for (int d : variable.dimensions)
            along.push_back(schema.dimensions[static_cast<std::size_t>(d)].name);
        return groups + "no two-dimensional field: " + variable.name + " varies along " + listed(along) + " only.";
    }
    // Reached only when no data variable has any dimension, that is, when they are all scalars.
    std::vector<std::string> names;
    for (int k : data)
        names.push_back(schema.variables[static_cast<std::size_t>(k)].name);
    return groups + "no two-dimensional field: every variable holds a single value (" + listed(names) + ").";
}
