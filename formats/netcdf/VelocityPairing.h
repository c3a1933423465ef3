#pragma once

#include <string>
#include <vector>

// Which variables of a file form a velocity (u, v), by what their names and
// attributes say. Three rules, tried in this order, each over the variables
// in file order:
//   1. standard names that pair up: eastward_…/northward_…, …_eastward_…/
//      …_northward_…, x_…/y_…, …_x_…/…_y_… (sea_water_x_velocity, x_wind);
//   2. names, case-insensitively: the common pairs (u/v, uwnd/vwnd, u10/v10,
//      10u/10v, ugrd/vgrd, water_u/water_v, …), then any two names that differ
//      only in a u and a v standing at the start of the name or after a
//      non-letter, around a shared rest (U10_present/V10_present,
//      UGRD_10maboveground/VGRD_10maboveground, u_surface/v_surface); names
//      of variables in groups ("group/u") pair within their group;
//   3. long names that differ only in zonal/meridional, u component/
//      v component, eastward/northward or x-wind/y-wind (any case; hyphens
//      and underscores read as spaces, so "u-component of wind" pairs too).
// Two variables pair only when they lie on the same grid with the same
// further dimensions (equal grid signatures), and a variable belongs to one
// pair at most: the first one found.
class VelocityPairing
{
public:
    // What the rules look at of one variable.
    struct Variable
    {
        std::string name;
        std::string standardName;
        std::string longName;
        // The dimensions that matter for pairing (the grid and the further
        // dimensions longer than one), in a form only compared for equality;
        // empty: the variable cannot hold a component (not numeric, not on a grid).
        std::string gridSignature;
    };

    enum class Rule { StandardName, Name, LongName };

    struct Pair
    {
        int u = -1;     // indices into the variables given
        int v = -1;
        Rule rule = Rule::StandardName;
    };

    // The pairs the rules find among variables, the first the one to take.
    static std::vector<Pair> find(const std::vector<Variable> &variables);

    // The first two variables the rules would pair but that lie on different
    // grids (a staggered grid), as u and v; false when the rules meet none.
    static bool findMismatched(const std::vector<Variable> &variables, int &u, int &v);

private:
    // Every (u, v) the rules name, in rule order, grids not yet compared.
    static std::vector<Pair> namedPairs(const std::vector<Variable> &variables);
};
