#pragma once

#include "formats/netcdf/DimensionRoles.h"
#include "formats/netcdf/NetcdfSchema.h"

#include <string>
#include <vector>

// Which variables of a file can be shown as a field: numeric data variables
// (not a coordinate, nor named as one, nor bounds) whose dimensions give a
// grid of at least 2 × 2 nodes. When none can, it says why in words a user
// can act on.
class FieldSurvey
{
public:
    explicit FieldSurvey(const NetcdfSchema &schema);

    // The fields, in file order (indices into schema.variables).
    const std::vector<int> &fields() const { return fieldVariables; }
    bool isField(int variable) const;
    // The roles of a variable's dimensions (DimensionRoles::of), kept from the survey.
    const DimensionRoles &roles(int variable) const { return variableRoles[static_cast<std::size_t>(variable)]; }
    // The reason a file without fields is refused ("no variable has at least
    // 2 × 2 nodes (prcp is 1 × 1)"); empty when it has fields.
    std::string whyNothingToShow() const;
    // A variable that holds data rather than describing others (a
    // coordinate, bounds, a grid mapping).
    bool isDataVariable(int variable) const;

private:
    const NetcdfSchema &schema;
    std::vector<DimensionRoles> variableRoles;     // [k]: of schema.variables[k]
    std::vector<bool> describesOthers;             // [k]: a coordinate, bounds or grid mapping of another
    std::vector<int> fieldVariables;
};
