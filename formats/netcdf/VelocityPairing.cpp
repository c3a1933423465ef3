/*
 * Finds velocity components in two stages: namedPairs collects every (u, v) index pair that the
 * naming rules suggest, and its callers then compare grids. find accepts candidates greedily, so
 * the order of that list decides which pair wins when a variable appears in several.
 * findMismatched walks the same list but stops at the first candidate whose grids are both known
 * and differ. No state is kept between calls, and the resulting indices refer to the vector passed
 * in.
 */
#include "formats/netcdf/VelocityPairing.h"

#include <cctype>

namespace {

std::string lower(std::string text)
{
    // The cast matters: std::tolower is undefined for negative char values, which bytes outside
    // ASCII can have.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// Common names of (u, v), compared case-insensitively, in the order tried.
const char *const commonPairs[][2] = {
    {"u", "v"}, {"uwnd", "vwnd"}, {"u10", "v10"}, {"10u", "10v"}, {"100u", "100v"}, {"u100", "v100"},
    {"uas", "vas"}, {"uo", "vo"}, {"ugrd", "vgrd"}, {"water_u", "water_v"}, {"ucur", "vcur"},
    {"u_wind", "v_wind"}, {"uwind", "vwind"}, {"uvel", "vvel"}, {"urot", "vrot"},
    {"u_velocity", "v_velocity"}, {"x_velocity", "y_velocity"}, {"velocity_x", "velocity_y"},
    {"vx", "vy"}, {"ux", "uy"},
};

// Words of long names that tell u from v; a long name pairs with the one
// that reads the same with the second word in place of the first.
const char *const longNameWords[][2] = {
    {"zonal", "meridional"}, {"u component", "v component"}, {"eastward", "northward"}, {"x wind", "y wind"},
};

// The standard name of the v partner of a u standard name, or empty.
std::string northwardPartner(const std::string &standardName)
{
    // compare clips its range to the string, so a name shorter than the prefix simply compares
    // unequal.
    if (standardName.compare(0, 9, "eastward_") == 0)
        return "northward_" + standardName.substr(9);
    // "surface_eastward_sea_water_velocity" is found at 7; the text before it and the text from 17
    // on are kept around "_northward_".
    const std::size_t east = standardName.find("_eastward_");
    if (east != std::string::npos)
        return standardName.substr(0, east) + "_northward_" + standardName.substr(east + 10);
    if (standardName.compare(0, 2, "x_") == 0)
        return "y_" + standardName.substr(2);
    const std::size_t x = standardName.find("_x_");
    if (x != std::string::npos)
        return standardName.substr(0, x) + "_y_" + standardName.substr(x + 3);
    // Empty tells namedPairs to skip the search for a partner.
    return std::string();
}

// a and b (lower case) differ in one place only, a u in a and a v in b,
// standing at the start or after a non-letter.
bool differInUAndV(const std::string &a, const std::string &b)
{
    // The bare names "u" and "v" are left to commonPairs.
    if (a.size() != b.size() || a.size() < 2)
        return false;
    // The size of a stands for "no difference found yet", so equal names fail the final test.
    std::size_t difference = a.size();
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k] == b[k])
            continue;
        if (difference != a.size())
            return false;
        difference = k;
    }
    // A digit counts as a non-letter, so "10u" pairs with "10v"; "uu" and "uv" do not pair,
    // because a letter stands before the difference.
    return difference < a.size() && a[difference] == 'u' && b[difference] == 'v'
        && (difference == 0 || !isLetter(a[difference - 1]));
}

// A long name as the rules compare it: lower case, hyphens and underscores
// as spaces, runs of spaces as one, no spaces at the ends.
std::string plainLongName(const std::string &text)
{
    std::string plain;
    for (char c : lower(text)) {
        if (c == '-' || c == '_')
            c = ' ';
        // Dropping a space at the start or after another one turns "U-component  of_wind" into "u
        // component of wind".
        if (c == ' ' && (plain.empty() || plain.back() == ' '))
            continue;
        plain.push_back(c);
    }
    while (!plain.empty() && plain.back() == ' ')
        plain.pop_back();
    return plain;
}

// Where word stands in text as whole words, or npos.
std::size_t findWord(const std::string &text, const std::string &word)
{
    // A hit inside a longer word is passed over and the search resumes one character on: in
    // "azonal zonal" the hit at 1 is rejected and 7 is returned.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !isLetter(text[at - 1])) && (end == text.size() || !isLetter(text[end])))
            return at;
    }
    return std::string::npos;
}

} // namespace

std::vector<VelocityPairing::Pair> VelocityPairing::namedPairs(const std::vector<Variable> &variables)
{
    std::vector<Pair> pairs;
    const int count = static_cast<int>(variables.size());
    // Keeps a variable from pairing with itself. Repeated pairs are let through, as find skips
    // variables already taken.
    const auto add = [&pairs](int u, int v, Rule rule) {
        if (u != v)
            pairs.push_back(Pair{u, v, rule});
    };
    // Standard names are compared exactly, case included. Several variables may share one, so
    // every combination is listed and the grids decide later.
    for (int a = 0; a < count; ++a) {
        const std::string partner = northwardPartner(variables[static_cast<std::size_t>(a)].standardName);
        for (int b = 0; !partner.empty() && b < count; ++b) {
            if (variables[static_cast<std::size_t>(b)].standardName == partner)
                add(a, b, Rule::StandardName);
        }
    }
    // Names are compared within a group ("group/u" and "group/v"), without the group.
    std::vector<std::string> names;
    // "wind/sfc/U10" splits at its last slash into group "wind/sfc" and name "u10"; only the name
    // is lowered, so groups still differ by case.
    std::vector<std::string> groups;
    for (const Variable &variable : variables) {
        const std::size_t slash = variable.name.rfind('/');
        groups.push_back(slash == std::string::npos ? std::string() : variable.name.substr(0, slash));
        names.push_back(lower(slash == std::string::npos ? variable.name : variable.name.substr(slash + 1)));
    }
    const auto sameGroup = [&groups](int a, int b) {
        return groups[static_cast<std::size_t>(a)] == groups[static_cast<std::size_t>(b)];
    };
    // The table is the outer loop, so an earlier row beats file order: u/v is listed before
    // u10/v10 even when u10 comes first in the file.
    for (const auto &common : commonPairs) {
        for (int a = 0; a < count; ++a) {
            if (names[static_cast<std::size_t>(a)] != common[0])
                continue;
            for (int b = 0; b < count; ++b) {
                if (names[static_cast<std::size_t>(b)] == common[1] && sameGroup(a, b))
                    add(a, b, Rule::Name);
            }
        }
    }
    // This pass also meets common pairs such as u10/v10 again, which adds only later duplicates.
    for (int a = 0; a < count; ++a) {
        for (int b = 0; b < count; ++b) {
            if (differInUAndV(names[static_cast<std::size_t>(a)], names[static_cast<std::size_t>(b)]) && sameGroup(a, b))
                add(a, b, Rule::Name);
        }
    }
    // Long names are compared across groups, unlike the names above.
    std::vector<std::string> longNames;
    for (const Variable &variable : variables)
        longNames.push_back(plainLongName(variable.longName));
    for (const auto &words : longNameWords) {
        const std::string first = words[0];
        for (int a = 0; a < count; ++a) {
            const std::string &text = longNames[static_cast<std::size_t>(a)];
            const std::size_t at = findWord(text, first);
            if (at == std::string::npos)
                continue;
            // Only the first whole-word occurrence is replaced: "zonal wind at 10 m" looks for
            // "meridional wind at 10 m".
            const std::string partner = text.substr(0, at) + words[1] + text.substr(at + first.size());
            for (int b = 0; b < count; ++b) {
                if (longNames[static_cast<std::size_t>(b)] == partner)
                    add(a, b, Rule::LongName);
            }
        }
    }
    return pairs;
}

std::vector<VelocityPairing::Pair> VelocityPairing::find(const std::vector<Variable> &variables)
{
    std::vector<Pair> found;
    std::vector<bool> taken(variables.size(), false);
    for (const Pair &pair : namedPairs(variables)) {
        const Variable &u = variables[static_cast<std::size_t>(pair.u)];
        const Variable &v = variables[static_cast<std::size_t>(pair.v)];
        // Testing u alone for empty is enough, since equality then covers v. This comes before the
        // marking below, so a candidate on unequal grids does not use up its variables.
        if (u.gridSignature.empty() || u.gridSignature != v.gridSignature)
            continue;
        if (taken[static_cast<std::size_t>(pair.u)] || taken[static_cast<std::size_t>(pair.v)])
            continue;
        taken[static_cast<std::size_t>(pair.u)] = taken[static_cast<std::size_t>(pair.v)] = true;
        found.push_back(pair);
    }
    return found;
}

bool VelocityPairing::findMismatched(const std::vector<Variable> &variables, int &u, int &v)
{
    // Candidates are judged one by one, regardless of what find would accept. u and v are written
    // only when a mismatch is found.
    for (const Pair &pair : namedPairs(variables)) {
        const Variable &a = variables[static_cast<std::size_t>(pair.u)];
        const Variable &b = variables[static_cast<std::size_t>(pair.v)];
        if (!a.gridSignature.empty() && !b.gridSignature.empty() && a.gridSignature != b.gridSignature) {
            u = pair.u;
            v = pair.v;
            return true;
        }
    }
    return false;
}
