/*
 * Serves the fields of a GRIB file as timesteps of float channels on one grid of nodes. openAxes,
 * which open calls, catalogues the messages, groups them into variables, settles the velocity
 * pair, grid and level, and gives each channel one field index per timestep. The reads then only
 * look these tables up: readChannelsInto spreads the channels over threads, decode unpacks a
 * message into a pooled Scratch, and the grid scatters its points onto the nodes. A negative field
 * index means no data and yields NaN, not a failure. openAxes appends to its tables, so it runs
 * once per reader and must succeed before a read.
 */
#include "formats/grib/GribReader.h"

#include "dataset/Dataset.h"
#include "dataset/GridGeometry.h"
#include "formats/grib/GribHandle.h"
#include "formats/grib/GribMeshGrid.h"
#include "formats/grib/GribRegularGrid.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

std::string lower(std::string text)
{
    // std::tolower is undefined for negative arguments other than EOF, and a plain char above 127
    // may be negative, hence the cast to unsigned char first.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Puts the separator before each name but the first: {"t", "q"} gives "t, q". An empty list gives
// "none", so the messages built from it still read as sentences.
std::string joined(const std::vector<std::string> &names, const char *separator = ", ")
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : separator) + name;
    return text.empty() ? std::string("none") : text;
}

std::string formatNumber(double value)
{
    std::ostringstream out;
    // The classic locale keeps a decimal point and leaves out thousands separators whatever the
    // global locale is. With the stream's default six significant digits 1000 becomes "1000" and
    // 0.5 stays "0.5".
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Types of level counted downward from the top of the atmosphere: read from
// the ground up, their values decrease.
bool countsDownward(const std::string &typeOfLevel)
{
    return typeOfLevel == "isobaricInhPa" || typeOfLevel == "isobaricInPa" || typeOfLevel == "isobaricLayer"
        || typeOfLevel == "hybrid" || typeOfLevel == "hybridLayer" || typeOfLevel == "hybridHeight"
        || typeOfLevel == "sigma" || typeOfLevel == "sigmaLayer";
}

// The units a level of the type is counted in, as ecCodes gives its level.
std::string levelUnits(const std::string &typeOfLevel, long edition)
{
    if (typeOfLevel == "isobaricInhPa" || typeOfLevel == "isobaricLayer")
        return "hPa";
    if (typeOfLevel == "isobaricInPa")
        return "Pa";
    // This must come before the general "depthBelow" test further down, which would answer "m" for
    // edition 1 too. A type such as depthBelowLandLayer gives "cm" in edition 1 and "m" otherwise;
    // a depthBelow type without "Land" falls through to metres.
    if (typeOfLevel.compare(0, 10, "depthBelow") == 0 && typeOfLevel.find("Land") != std::string::npos)
        return edition == 1 ? "cm" : "m";
    if (typeOfLevel.compare(0, 11, "heightAbove") == 0 || typeOfLevel.compare(0, 10, "depthBelow") == 0
        || typeOfLevel == "altitude")
        return "m";
    if (typeOfLevel == "theta" || typeOfLevel == "thetaLayer")
        return "K";
    return std::string();
}

// Components of a velocity, by short name and by parameter id.
struct PairNames
{
    const char *u;
    const char *v;
    // An id of 0 means that the row is matched by short name alone; choosePair skips the id test
    // for it.
    long uId;
    long vId;
};
// The order is the order of preference: choosePair collects matches row by row and takes the first
// one, so a "u", "v" pair wins over "10u", "10v" when a file has both.
const PairNames knownPairs[] = {
    {"u", "v", 131, 132},         {"10u", "10v", 165, 166},   {"100u", "100v", 228246, 228247},
    {"UGRD", "VGRD", 0, 0},       {"ugrd", "vgrd", 0, 0},     {"uoe", "von", 0, 0},
    {"ucurr", "vcurr", 0, 0},     {"u10", "v10", 0, 0},
};

// How many threads decode a timestep's fields at once.
unsigned decodingThreads(std::size_t fieldCount)
{
    // hardware_concurrency may return 0 when the number is unknown, so at least one core is
    // assumed. With 16 cores, 3 fields get 3 threads and 20 fields get 8; no fields give 0, which
    // inParallel accepts.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>(fieldCount, std::min(cores, 8u)));
}

} // namespace

GribReader::GribReader(const std::string &path, const DatasetOptions &options)
    : path(path),
      options(options)
{
}

// A known extension is enough, and the file is not opened then, so a damaged or absent "x.grib" is
// still accepted here and only refused by open. With another name or none, the first four bytes
// must be "GRIB".
bool GribReader::looksLikeGrib(const std::string &path)
{
    const std::size_t dot = path.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : lower(path.substr(dot + 1));
    for (const char *known : {"grib", "grb", "grb2", "grib2", "grib1", "grb1"}) {
        if (extension == known)
            return true;
    }
    std::FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char magic[4] = {};
    const std::size_t got = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    return got == 4 && std::memcmp(magic, "GRIB", 4) == 0;
}

// Reports the reason and returns false in every case, so that a failing step can end with "return
// refuse(...)".
bool GribReader::refuse(const std::string &reason) const
{
    std::cerr << "+ Error reading GRIB file:" << path << ": " << reason << std::endl << std::endl;
    return false;
}

bool GribReader::open(GridGeometry &geometry)
{
    std::vector<float> columns;
    std::vector<float> rows;
    if (!openAxes(columns, rows))
        return false;
    // openAxes has already accepted the file at this point; only the size of the resulting node
    // grid can still make open fail.
    if (!geometry.setAxes(columns, rows))
        return refuse("the grid of " + std::to_string(columns.size()) + " x " + std::to_string(rows.size())
                      + " nodes is too large.");
    return true;
}

namespace {

// Runs work(k) for k = 0 ... count - 1 on up to threads threads.
void inParallel(std::size_t count, unsigned threads, const std::function<void(std::size_t)> &work)
{
    std::atomic<std::size_t> next{0};
    // The atomic next++ hands each k to exactly one thread, in no fixed order of completion. work
    // is therefore called concurrently for different k and may write only to what belongs to its
    // own k.
    const auto run = [&] {
        for (std::size_t k = next++; k < count; k = next++)
            work(k);
    };
    std::vector<std::thread> helpers;
    // The calling thread works too, so 4 threads and 10 items start three helpers, h = 1 to 3.
    // With threads at 0 or 1 no helper starts and the run() below does everything.
    for (unsigned h = 1; h < std::min<std::size_t>(threads, count); ++h)
        helpers.emplace_back(run);
    run();
    // The helpers use next, run and work by reference, so all must have finished before this
    // function returns.
    for (std::thread &helper : helpers)
        helper.join();
}

} // namespace

// Fills fields in two passes over the headers: the first places every field, the second describes
// the parameter once per parameterKey and copies it to the other fields with that key. Single bad
// fields are dropped and counted; it fails only when the file cannot be opened or no field is
// left.
bool GribReader::readCatalogue()
{
    std::string error;
    if (!file.open(path, error))
        return refuse("it cannot be read (" + error + ").");
    // Where every field lies, read from the headers on several threads.
    const std::size_t count = file.fieldCount();
    // Both vectors get their full size before the threads start, so each thread writes only its
    // own element. readable holds char because vector<bool> packs its elements into shared bytes,
    // where writes to neighbours would collide.
    std::vector<GribField> found(count);
    std::vector<char> readable(count, 0);
    const unsigned threads = decodingThreads(count);
    inParallel(count, threads, [&](std::size_t k) {
        std::vector<unsigned char> buffer;
        if (!file.headerBytes(k, buffer))
            return;
        GribHandle handle(buffer.data(), buffer.size());
        readable[k] = handle.valid() && found[k].describePlace(handle);
        // The position in the file is kept because fields leaves out the unreadable ones: if the
        // second of three is dropped, fields[1].index is 2. decode needs this index, not the
        // position in fields.
        found[k].index = k;
    });
    // The parameter of each distinct parameterKey, from its first field.
    std::map<std::string, std::size_t> firstOfKey;
    for (std::size_t k = 0; k < count; ++k) {
        // emplace leaves an existing entry alone, so with k ascending each key keeps its earliest
        // readable field.
        if (readable[k])
            firstOfKey.emplace(found[k].parameterKey, k);
    }
    std::vector<std::size_t> representatives;
    for (const auto &entry : firstOfKey)
        representatives.push_back(entry.second);
    inParallel(representatives.size(), threads, [&](std::size_t r) {
        const std::size_t k = representatives[r];
        std::vector<unsigned char> buffer;
        if (!file.headerBytes(k, buffer))
            return;
        GribHandle handle(buffer.data(), buffer.size());
        // This can turn a representative's flag back to 0. The loops below then drop every field
        // that shares its key, as none of them has a described parameter to take.
        readable[k] = handle.valid() && found[k].describeParameter(handle);
    });
    std::size_t unreadable = 0;
    for (std::size_t k = 0; k < count; ++k) {
        // An unreadable field stands for itself, so that its key, which may never have been set,
        // is not looked up; operator[] would add an entry for it.
        const std::size_t first = readable[k] ? firstOfKey[found[k].parameterKey] : k;
        if (!readable[k] || !readable[first]) {
            ++unreadable;
            continue;
        }
        if (first != k)
            found[k].takeParameter(found[first]);
    }
    for (std::size_t k = 0; k < count; ++k) {
        // Fields are appended in file order. Later steps depend on that: the first field of a
        // variable supplies its name and grid, and channelOf prefers the earlier of two fields
        // with the same validity time.
        if (readable[k] && readable[firstOfKey[found[k].parameterKey]])
            fields.push_back(found[k]);
    }
    if (fields.empty()) {
        if (count == 0)
            return refuse(file.damaged() ? "its messages are cut short or damaged; none can be read."
                                         : "it holds no GRIB message.");
        return refuse("none of its " + std::to_string(count) + " fields can be read.");
    }
    if (unreadable > 0 || file.damaged())
        std::cout << "- Damaged messages skipped: " << (unreadable > 0 ? std::to_string(unreadable) : "part of one")
                  << " (the file may be cut short)." << std::endl;
    return true;
}

// Gathers the fields into variables, one for each combination of parameter id, short name and type
// of level, in the order they first appear. The channel names can be built only after all fields
// are seen, since they depend on which short names turn out to be shared.
void GribReader::groupVariables()
{
    std::map<std::tuple<long, std::string, std::string>, std::size_t> byKey;
    std::map<std::string, std::set<std::string>> levelTypes;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        const GribField &field = fields[k];
        const auto key = std::make_tuple(field.paramId, field.shortName, field.typeOfLevel);
        auto found = byKey.find(key);
        if (found == byKey.end()) {
            Variable variable;
            variable.shortName = field.shortName;
            variable.paramId = field.paramId;
            variable.typeOfLevel = field.typeOfLevel;
            variable.name = field.name;
            variable.units = field.units;
            // Taken from the first field only. Other fields of the variable may lie on another
            // grid, which is why channelOf and openAxes compare gridKey field by field again.
            variable.gridKey = field.gridKey;
            found = byKey.emplace(key, variables.size()).first;
            variables.push_back(variable);
        }
        Variable &variable = variables[found->second];
        variable.fields.push_back(k);
        variable.levels.emplace_back(field.level, field.bottomLevel);
        // A negative member marks a field that belongs to no ensemble; it is left out, so members
        // is empty for a variable without one.
        if (field.member >= 0)
            variable.members.push_back(field.member);
        levelTypes[field.shortName].insert(field.typeOfLevel);
    }
    // Short names shared by different parameters are told apart by their id.
    std::map<std::string, std::set<long>> ids;
    for (const Variable &variable : variables)
        ids[variable.shortName].insert(variable.paramId);
    for (Variable &variable : variables) {
        variable.channelName = variable.shortName;
        // A suffix is added only where it is needed: "t" on two types of level becomes "t
        // (isobaricInhPa)" and "t (heightAboveGround)", while a "t" on just one stays "t". The
        // parameter id may follow in brackets.
        if (levelTypes[variable.shortName].size() > 1)
            variable.channelName += " (" + variable.typeOfLevel + ")";
        if (ids[variable.shortName].size() > 1)
            variable.channelName += " [" + std::to_string(variable.paramId) + "]";
        const bool downward = countsDownward(variable.typeOfLevel);
        // Sorts from the ground up, so that index 0 is the lowest level: 500, 1000 and 850 hPa
        // become 1000, 850, 500, while heights of 10 and 2 m become 2, 10.
        std::sort(variable.levels.begin(), variable.levels.end(),
                  [downward](const std::pair<double, double> &a, const std::pair<double, double> &b) {
                      return downward ? a > b : a < b;
                  });
        // The same level comes back for every time and member. std::unique removes only
        // neighbouring duplicates, so it relies on the sort just done.
        variable.levels.erase(std::unique(variable.levels.begin(), variable.levels.end()), variable.levels.end());
        std::sort(variable.members.begin(), variable.members.end());
        variable.members.erase(std::unique(variable.members.begin(), variable.members.end()), variable.members.end());
    }
}

std::string GribReader::levelText(const Variable &variable, std::size_t index) const
{
    const auto &value = variable.levels[index];
    const long edition = fields[variable.fields.front()].edition;
    const std::string units = levelUnits(variable.typeOfLevel, edition);
    std::string text = formatNumber(value.first);
    // A layer has a second bound that differs from the first: 0 and 10 with the unit cm read as
    // "0–10 cm", a plain level of 850 hPa as "850 hPa".
    if (value.second != value.first)
        text += "\u2013" + formatNumber(value.second);
    return units.empty() ? text : text + " " + units;
}

std::string GribReader::levelsText(const Variable &variable) const
{
    std::string text = variable.typeOfLevel;
    if (variable.levels.size() == 1) {
        const auto &only = variable.levels.front();
        // A single level of 0 says nothing more than its type, so "surface" is printed alone
        // rather than as "surface 0".
        if (only.first != 0.0 || only.second != 0.0)
            text += " " + levelText(variable, 0);
    } else {
        std::vector<std::string> entries;
        for (std::size_t k = 0; k < variable.levels.size(); ++k)
            entries.push_back(levelText(variable, k));
        text += " " + joined(entries);
    }
    if (!variable.members.empty())
        text += ", members " + std::to_string(variable.members.front()) + " to " + std::to_string(variable.members.back());
    return text;
}

// Sets u and v to indices into variables, or leaves both as they were when there is no velocity;
// the caller must pass them in as -1. A missing velocity still returns true: only a pair the user
// asked for and that cannot be used returns false.
bool GribReader::choosePair(int &u, int &v)
{
    // Channel names are searched through first, then short names, so "t (isobaricInhPa)" picks
    // exactly that variable while plain "t" picks the first variable with this short name. Gives
    // -1 when neither matches.
    const auto findVariable = [this](const std::string &name) {
        for (std::size_t k = 0; k < variables.size(); ++k) {
            if (variables[k].channelName == name)
                return static_cast<int>(k);
        }
        for (std::size_t k = 0; k < variables.size(); ++k) {
            if (variables[k].shortName == name)
                return static_cast<int>(k);
        }
        return -1;
    };
    std::vector<std::string> all;
    for (const Variable &variable : variables)
        all.push_back(variable.channelName);
    if (!options.noVelocity && (!options.velocityU.empty() || !options.velocityV.empty())) {
        u = findVariable(options.velocityU);
        v = findVariable(options.velocityV);
        // Short names alone: the pair on a type of level both have.
        if (u >= 0 && v >= 0 && variables[u].typeOfLevel != variables[v].typeOfLevel) {
            // The two names were looked up separately and may have landed on different types of
            // level. U stays, and V moves to a variable with the same short name on U's type. A V
            // given with its suffix does not equal a short name and is left as chosen.
            for (std::size_t k = 0; k < variables.size(); ++k) {
                if (variables[k].shortName == options.velocityV && variables[k].typeOfLevel == variables[u].typeOfLevel)
                    v = static_cast<int>(k);
            }
        }
        if (u < 0 || v < 0 || u == v)
            return refuse("it has no variables '" + options.velocityU + "' and '" + options.velocityV
                          + "' that can hold a velocity; candidates: " + joined(all) + ".");
        // Both components are scattered through the one grid the reader holds and are combined
        // point by point when turned, so they must share it.
        if (variables[u].gridKey != variables[v].gridKey)
            return refuse("'" + options.velocityU + "' and '" + options.velocityV + "' lie on different grids.");
        std::cout << "- Velocity: " << variables[u].channelName << ", " << variables[v].channelName << " (chosen)."
                  << std::endl;
        return true;
    }
    std::vector<std::pair<int, int>> pairs;
    for (const PairNames &names : knownPairs) {
        for (std::size_t a = 0; a < variables.size(); ++a) {
            const Variable &first = variables[a];
            // A match by parameter id finds a pair whose short names differ from the row's. Both
            // components must also agree in type of level and grid, which is tested below.
            if (!(first.shortName == names.u || (names.uId != 0 && first.paramId == names.uId)))
                continue;
            for (std::size_t b = 0; b < variables.size(); ++b) {
                const Variable &second = variables[b];
                if ((second.shortName == names.v || (names.vId != 0 && second.paramId == names.vId))
                    && second.typeOfLevel == first.typeOfLevel && second.gridKey == first.gridKey && a != b) {
                    const std::pair<int, int> pair(static_cast<int>(a), static_cast<int>(b));
                    // The same two variables can match one row by name and another by id; they are
                    // listed once, at the earlier place.
                    if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end())
                        pairs.push_back(pair);
                }
            }
        }
    }
    // Stored before noVelocity is looked at, so velocityPairs() can still offer the pairs when the
    // user has turned the velocity off.
    foundPairs = pairs;
    if (options.noVelocity) {
        std::cout << "- Velocity: none (chosen)." << std::endl;
        return true;
    }
    if (pairs.empty())
        return true;   // a dataset without velocity
    u = pairs.front().first;
    v = pairs.front().second;
    std::cout << "- Velocity: " << variables[u].channelName << ", " << variables[v].channelName << "." << std::endl;
    if (pairs.size() > 1) {
        std::vector<std::string> others;
        for (std::size_t k = 1; k < pairs.size(); ++k)
            others.push_back(variables[pairs[k].first].channelName + "," + variables[pairs[k].second].channelName);
        std::cout << "- Other velocity pairs (choose with --velocity U,V): " << joined(others) << "." << std::endl;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> GribReader::velocityPairs() const
{
    std::vector<std::pair<std::string, std::string>> names;
    for (const auto &pair : foundPairs)
        names.emplace_back(variables[static_cast<std::size_t>(pair.first)].channelName,
                           variables[static_cast<std::size_t>(pair.second)].channelName);
    return names;
}

// Decides what options.level counts: the velocity's levels if it has more than one, else its
// ensemble members if it has more than one, else nothing, in which case only index 0 is accepted.
// Without a velocity, openAxes passes the first variable instead.
bool GribReader::chooseLevel(const Variable &velocity)
{
    levelEntries.clear();
    std::string dimension;
    if (velocity.levels.size() > 1) {
        for (std::size_t k = 0; k < velocity.levels.size(); ++k)
            levelEntries.push_back(levelText(velocity, k));
        dimension = velocity.typeOfLevel;
    } else if (velocity.members.size() > 1) {
        // From here on level is an index into members rather than levels; channelOf reads this
        // flag to know which list to use.
        levelsAreMembers = true;
        for (long member : velocity.members)
            levelEntries.push_back("member " + std::to_string(member));
        dimension = "member";
    }
    if (levelEntries.empty()) {
        if (options.level != 0)
            return refuse("it has no level dimension for --level " + std::to_string(options.level) + ".");
        return true;
    }
    const int count = static_cast<int>(levelEntries.size());
    if (options.level < 0 || options.level >= count)
        return refuse("level " + std::to_string(options.level) + " is not one of '" + dimension + "' (0 to "
                      + std::to_string(count - 1) + ").");
    level = options.level;
    std::cout << "- Level: index " << level << " of '" << dimension << "' (0 to " << count - 1 << "), "
              << levelEntries[static_cast<std::size_t>(level)] << "; choose another with --level K." << std::endl;
    // With several levels and several members only the level can be chosen. channelOf then takes
    // members.front(), the member named in this message.
    if (!levelsAreMembers && velocity.members.size() > 1)
        std::cout << "- Further dimensions shown at index 0: member (member " << velocity.members.front() << " of "
                  << velocity.members.size() << ")." << std::endl;
    return true;
}

// Builds the grid from one field, which stands for all fields with its gridKey. A regular grid
// needs only the message's header. The grid member is set only once the geometry has been read, so
// a failure leaves it untouched.
bool GribReader::chooseGrid(const GribField &first)
{
    if (first.gridType == "sh")
        return refuse("its grid type 'sh' (spherical harmonics) gives no positions for its points, "
                      "which cannot be shown.");
    std::string problem;
    if (first.gridType == "regular_ll" || first.gridType == "regular_gg") {
        std::vector<unsigned char> buffer;
        if (!file.headerBytes(first.index, buffer))
            return refuse("the header of its first velocity field cannot be read.");
        GribHandle handle(buffer.data(), buffer.size());
        auto regular = std::make_unique<GribRegularGrid>();
        // problem stays empty when the handle itself is invalid, and the general text is used
        // then.
        if (!handle.valid() || !regular->read(handle, problem))
            return refuse(problem.empty() ? "the header of its first velocity field cannot be read." : problem);
        grid = std::move(regular);
        return true;
    }
    // ecCodes walks the points of the whole message to place them.
    std::vector<unsigned char> buffer(file.fieldLength(first.index));
    if (buffer.empty() || !file.readField(first.index, buffer.data()))
        return refuse("its first velocity field cannot be read.");
    GribHandle handle(buffer.data(), buffer.size());
    auto meshed = std::make_unique<GribMeshGrid>();
    if (!handle.valid() || !meshed->read(handle, problem))
        return refuse(problem.empty() ? "its first velocity field cannot be read." : problem);
    std::cout << "- Grid: " << first.gridType << ", " << meshed->pointCount() << " points resampled onto "
              << meshed->columns().size() << " x " << meshed->rows().size() << " nodes." << std::endl;
    grid = std::move(meshed);
    return true;
}

// Finds for each timestep the field that shows the variable at the chosen level and member. It
// reads times, gridKey, levelVariable, level and levelsAreMembers, so openAxes must have settled
// all of these first. A negative index gives a channel without a variable, which readChannel fills
// with zeros.
GribReader::Channel GribReader::channelOf(int index) const
{
    Channel channel;
    channel.fieldAt.assign(times.size(), -1);
    if (index < 0)
        return channel;
    channel.variable = index;
    const Variable &variable = variables[static_cast<std::size_t>(index)];
    const Variable *shown = levelVariable >= 0 ? &variables[static_cast<std::size_t>(levelVariable)] : nullptr;
    // The level shown: the selected one where the variable has the
    // velocity's levels, else its only or first one.
    std::pair<double, double> wantedLevel = variable.levels.front();
    // The type of level matches, but the variable need not have this very level. With the velocity
    // at 850 hPa and a variable given only at 1000 and 500 hPa, no field matches below and the
    // channel stays at -1, no data, at every timestep.
    if (shown && !levelsAreMembers && !levelEntries.empty() && variable.typeOfLevel == shown->typeOfLevel)
        wantedLevel = shown->levels[static_cast<std::size_t>(level)];
    long wantedMember = variable.members.empty() ? -1 : variable.members.front();
    if (shown && levelsAreMembers && !variable.members.empty())
        wantedMember = shown->members[static_cast<std::size_t>(level)];
    for (std::size_t k : variable.fields) {
        const GribField &field = fields[k];
        if (field.gridKey != gridKey || field.level != wantedLevel.first || field.bottomLevel != wantedLevel.second
            || field.member != wantedMember)
            continue;
        // times is sorted, so the position found is also the timestep: with times 0, 360 and 720,
        // a field valid at 360 goes to t = 1.
        const auto at = std::lower_bound(times.begin(), times.end(), field.validMinutes);
        const std::size_t t = static_cast<std::size_t>(at - times.begin());
        // Of two fields valid at once (forecasts from different runs), the first in the file.
        if (at != times.end() && *at == field.validMinutes && channel.fieldAt[t] < 0)
            channel.fieldAt[t] = static_cast<long>(k);
    }
    return channel;
}

// The order of the steps matters: the pair decides which variable shapes the dataset, that
// variable gives the grid and the levels, the grid decides which variables become channels, and
// these give the times that channelOf needs.
bool GribReader::openAxes(std::vector<float> &columns, std::vector<float> &rows)
{
    std::cout << "- Loading GRIB file '" << path << "' ... " << std::endl;
    if (!readCatalogue())
        return false;
    groupVariables();
    int u = -1;
    int v = -1;
    if (!choosePair(u, v))
        return false;
    velocityFound = u >= 0;
    // Without a velocity the first variable gives the grid, the levels and the time.
    const int shaping = velocityFound ? u : 0;
    const Variable &velocity = variables[static_cast<std::size_t>(shaping)];
    gridKey = velocity.gridKey;
    if (!chooseGrid(fields[velocity.fields.front()]))
        return false;
    // Grid-relative winds turn to east and north where the grid's axes do.
    if (velocityFound) {
        // One grid-relative field of the U variable is enough to switch the turning on for the
        // whole velocity.
        for (std::size_t k : velocity.fields)
            turnsVelocity = turnsVelocity || fields[k].gridRelative;
    }
    // Only a mesh grid can have axes that point away from east and north. On a regular grid the
    // flag is cleared, and the components are read like any other channel.
    if (turnsVelocity && dynamic_cast<GribMeshGrid *>(grid.get()))
        std::cout << "- Velocity: " << velocity.channelName << ", " << variables[static_cast<std::size_t>(v)].channelName
                  << " are relative to the grid's axes; turned to east and north." << std::endl;
    else
        turnsVelocity = false;
    levelVariable = shaping;
    if (!chooseLevel(velocity))
        return false;
    if (!velocityFound)
        std::cout << "- The dataset has no velocity: arrows and streamlines are off; choose a pair with "
                     "--velocity U,V."
                  << std::endl;

    // Channels: the velocity, then every variable on its grid, the
    // velocity's own too (a user colours by the zonal wind).
    std::vector<int> chosen{u, v, -1};
    std::vector<std::string> skipped;
    for (std::size_t k = 0; k < variables.size(); ++k) {
        if (variables[k].gridKey != gridKey)
            skipped.push_back(variables[k].channelName);
        else
            chosen.push_back(static_cast<int>(k));
    }

    // The timesteps: every validity time of a field the channels show.
    std::set<long long> valid;
    std::set<long long> references;
    for (int index : chosen) {
        if (index < 0)
            continue;
        for (std::size_t k : variables[static_cast<std::size_t>(index)].fields) {
            // Fields at all levels count, not just the one shown. A time that occurs only at
            // another level still becomes a timestep, where the channel has no field and reads as
            // NaN.
            if (fields[k].gridKey == gridKey) {
                valid.insert(fields[k].validMinutes);
                references.insert(fields[k].referenceMinutes);
            }
        }
    }
    // The set delivers the times in ascending order without duplicates, as the binary search in
    // channelOf requires, so this must come before the channels are built.
    times.assign(valid.begin(), valid.end());
    for (int index : chosen)
        channels.push_back(channelOf(index));
    if (turnsVelocity) {
        // Each component, as velocity or as a channel of its own, is turned with the other.
        for (Channel &channel : channels) {
            if (channel.variable == u || channel.variable == v) {
                channel.northward = channel.variable == v;
                // The partner is looked up with the same level, member and times, so fieldAt[t]
                // and partnerAt[t] belong together. A partnerAt that is not empty is also the sign
                // by which readChannel knows that a channel must be turned.
                channel.partnerAt = channelOf(channel.variable == u ? v : u).fieldAt;
            }
        }
    }

    // Channels 0 to 2 are the velocity's U, V and z; the variables on the grid begin at 3.
    // readChannelsInto relies on U and V being 0 and 1.
    for (std::size_t c = 3; c < chosen.size(); ++c) {
        const int index = chosen[c];
        const Variable &variable = variables[static_cast<std::size_t>(index)];
        std::cout << "- Variable " << variable.channelName << " (" << variable.name
                  << (variable.units.empty() ? std::string() : ", " + variable.units) << "): " << levelsText(variable)
                  << "." << std::endl;
    }
    // references and times cannot be empty here: the variable that gave gridKey is itself among
    // the chosen ones, and its first field lies on that grid.
    if (references.size() == 1)
        std::cout << "- Reference time: " << GribField::timeText(*references.begin()) << "." << std::endl;
    else
        std::cout << "- Reference times: " << GribField::timeText(*references.begin()) << " to "
                  << GribField::timeText(*references.rbegin()) << "." << std::endl;
    std::cout << "- Time: " << times.size() << (times.size() == 1 ? " timestep" : " timesteps") << ", valid "
              << GribField::timeText(times.front());
    if (times.size() > 1)
        std::cout << " to " << GribField::timeText(times.back());
    std::cout << "." << std::endl;
    std::vector<std::string> scalars;
    for (std::size_t k = 3; k < chosen.size(); ++k)
        scalars.push_back(variables[static_cast<std::size_t>(chosen[k])].channelName);
    std::cout << "- Channels: " << joined(scalars) << "." << std::endl;
    if (!skipped.empty())
        std::cout << "- Not on the grid, skipped: " << joined(skipped) << "." << std::endl;
    columns = grid->columns();
    rows = grid->rows();
    accepted = true;
    return true;
}

std::vector<std::string> GribReader::velocityPairCandidates() const
{
    std::vector<std::string> names;
    if (velocityPairMissing || accepted) {
        // Lists all variables, those on other grids included, as another pair may bring its own
        // grid with it.
        for (const Variable &variable : variables)
            names.push_back(variable.channelName);
    }
    return names;
}

std::string GribReader::channelName(int channel) const
{
    if (channel < 0 || channel >= channelCount())
        return std::string();
    const int variable = channels[static_cast<std::size_t>(channel)].variable;
    // A channel without a variable has no field behind it; it carries the vertical component,
    // which is filled with zeros.
    return variable < 0 ? std::string("Velocity z") : variables[static_cast<std::size_t>(variable)].channelName;
}

std::string GribReader::channelUnits(int channel) const
{
    if (channel < 0 || channel >= channelCount())
        return std::string();
    const int variable = channels[static_cast<std::size_t>(channel)].variable;
    return variable < 0 ? std::string() : variables[static_cast<std::size_t>(variable)].units;
}

std::string GribReader::levelLabel(int index) const
{
    return index >= 0 && index < levelCount() ? levelEntries[static_cast<std::size_t>(index)] : std::string();
}

bool GribReader::readTimestep(int timestep, std::vector<std::vector<float>> &values) const
{
    values.resize(channels.size());
    std::vector<float *> targets;
    for (std::vector<float> &channel : values) {
        // readTimestepInto writes nodeCount() floats per channel through bare pointers, so every
        // vector needs its size before its address is taken.
        channel.resize(nodeCount());
        targets.push_back(channel.data());
    }
    if (!readTimestepInto(timestep, targets.data())) {
        // A failed read may have filled some of the channels; clearing them keeps a half-read
        // timestep from being used.
        values.clear();
        return false;
    }
    return true;
}

// Writes nodeCount() floats to target. An index below 0 succeeds with NaN throughout, so a time at
// which a variable has no field does not make the timestep unreadable.
bool GribReader::readField(long index, float *target) const
{
    const std::size_t nodes = nodeCount();
    if (index < 0) {
        std::fill(target, target + nodes, std::numeric_limits<float>::quiet_NaN());
        return true;
    }
    std::unique_ptr<Scratch> scratch = takeScratch();
    const bool read = decode(index, *scratch);
    // reserve(0) is used here to get at the buffer that decode has just filled. Missing points are
    // already NaN by then, so scatter is told that there is no missing value to look for.
    if (read)
        grid->scatter(static_cast<const double *>(scratch->values.reserve(0)), grid->pointCount(), false, 0.0, target);
    giveBack(std::move(scratch));
    return read;
}

// Decodes both components, turns them and writes those that are asked for; either target may be
// null. Both are needed even for one output, since each turned component is a mix of the two.
bool GribReader::readVelocityPair(long u, long v, float *uTarget, float *vTarget) const
{
    // One component without the other cannot be turned: no data.
    if (u < 0 || v < 0)
        return (!uTarget || readField(-1, uTarget)) && (!vTarget || readField(-1, vTarget));
    std::unique_ptr<Scratch> first = takeScratch();
    std::unique_ptr<Scratch> second = takeScratch();
    const bool read = decode(u, *first) && decode(v, *second);
    if (read) {
        double *east = static_cast<double *>(first->values.reserve(0));
        double *north = static_cast<double *>(second->values.reserve(0));
        // Turns the values in place at the message's points. It has to come before scatter, which
        // carries them over to the nodes, where the points' own angles no longer apply.
        grid->turnToEastNorth(east, north);
        if (uTarget)
            grid->scatter(east, grid->pointCount(), false, 0.0, uTarget);
        if (vTarget)
            grid->scatter(north, grid->pointCount(), false, 0.0, vTarget);
    }
    giveBack(std::move(first));
    giveBack(std::move(second));
    return read;
}

// Hands out a spare Scratch, or a new one if none is left, so each thread decodes into buffers of
// its own. The pool grows no larger than the number in use at one time. Every Scratch taken must
// go back through giveBack, after a failed decode too.
std::unique_ptr<GribReader::Scratch> GribReader::takeScratch() const
{
    std::lock_guard<std::mutex> lock(scratchGuard);
    if (spareScratch.empty())
        return std::make_unique<Scratch>();
    std::unique_ptr<Scratch> scratch = std::move(spareScratch.back());
    spareScratch.pop_back();
    return scratch;
}

void GribReader::giveBack(std::unique_ptr<Scratch> scratch) const
{
    std::lock_guard<std::mutex> lock(scratchGuard);
    spareScratch.push_back(std::move(scratch));
}

// Leaves the grid's pointCount() doubles in scratch.values, in message order, with NaN where a
// point is missing. index counts in fields and must not be negative; the callers deal with -1
// first. The grid must have been chosen.
bool GribReader::decode(long index, Scratch &scratch) const
{
    const std::size_t field = fields[static_cast<std::size_t>(index)].index;
    const std::size_t length = file.fieldLength(field);
    unsigned char *bytes = static_cast<unsigned char *>(scratch.bytes.reserve(length));
    if (!bytes || !file.readField(field, bytes))
        return false;
    GribHandle handle(bytes, length);
    if (!handle.valid())
        return false;
    // Points the bitmap leaves out decode as missingValue: one no value can equal.
    const bool hasMissing = handle.longOr("bitmapPresent", 0) != 0 || handle.longOr("missingValueManagementUsed", 0) != 0;
    const double missing = -1.0e300;
    // The marker has to be set before the values are decoded, because ecCodes writes it into the
    // missing points while unpacking.
    if (hasMissing && !handle.setDouble("missingValue", missing))
        return false;
    const std::size_t count = grid->pointCount();
    double *values = static_cast<double *>(scratch.values.reserve(count * sizeof(double)));
    if (!values || !handle.values(values, count))
        return false;
    if (hasMissing) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The exact comparison works because the marker comes back as the very double that was
        // set, not as the result of a calculation.
        for (std::size_t p = 0; p < count; ++p)
            values[p] = values[p] == missing ? nan : values[p];
    }
    return true;
}

bool GribReader::readTimestepInto(int timestep, float *const *targets) const
{
    std::vector<int> all(channels.size());
    for (std::size_t k = 0; k < channels.size(); ++k)
        all[k] = static_cast<int>(k);
    return readChannelsInto(timestep, all, targets);
}

// Zeros stand for a component the dataset does not have, unlike the NaN that readField writes for
// a field that is absent at this time.
bool GribReader::readChannel(const Channel &channel, std::size_t t, float *target) const
{
    if (channel.variable < 0) {
        std::fill(target, target + nodeCount(), 0.0f);
        return true;
    }
    if (!channel.partnerAt.empty()) {
        // readVelocityPair wants U first and V second. For a U channel its own field is U and the
        // partner V; for a V channel it is the other way round. The component that is not this
        // channel's gets a null target and is dropped.
        const long u = channel.northward ? channel.partnerAt[t] : channel.fieldAt[t];
        const long v = channel.northward ? channel.fieldAt[t] : channel.partnerAt[t];
        return readVelocityPair(u, v, channel.northward ? nullptr : target, channel.northward ? target : nullptr);
    }
    return readField(channel.fieldAt[t], target);
}

// targets[i] receives channel wanted[i], so the targets follow the order of the request, not the
// channel numbers. They must not overlap, as several threads fill them at once. After a failure
// some of them may already be written.
bool GribReader::readChannelsInto(int timestep, const std::vector<int> &wanted, float *const *targets) const
{
    if (timestep < 0 || timestep >= declaredTimesteps() || channels.empty())
        return false;
    for (int k : wanted) {
        if (k < 0 || k >= channelCount())
            return false;
    }
    const std::size_t t = static_cast<std::size_t>(timestep);
    // The velocity's turned components together: one decoding for both.
    std::size_t uAt = wanted.size();
    // wanted.size() stands for "not asked for". For wanted {3, 0, 1}, uAt is 1 and vAt is 2; the
    // tasks are then 0 and 1, and task 1 fills both velocity targets. If a component is listed
    // twice, the last place joins the pair and the earlier one is read by itself.
    std::size_t vAt = wanted.size();
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i] == 0)
            uAt = i;
        else if (wanted[i] == 1)
            vAt = i;
    }
    const bool pair = velocityFound && turnsVelocity && uAt < wanted.size() && vAt < wanted.size();
    std::vector<std::size_t> tasks;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (!(pair && i == vAt))
            tasks.push_back(i);
    }
    std::atomic<bool> failed{false};
    inParallel(tasks.size(), decodingThreads(tasks.size()), [&](std::size_t n) {
        // After one failure the whole call fails, so tasks not yet started are skipped; those
        // already running finish first.
        if (failed)
            return;
        const std::size_t i = tasks[n];
        const bool read = pair && i == uAt
            ? readVelocityPair(channels[0].fieldAt[t], channels[1].fieldAt[t], targets[uAt], targets[vAt])
            : readChannel(channels[static_cast<std::size_t>(wanted[i])], t, targets[i]);
        if (!read)
            failed = true;
    });
    return !failed;
}

std::string GribReader::timestepName(int timestep) const
{
    return path + " (timestep " + std::to_string(timestep) + ")";
}

std::string GribReader::unreadableTimestepLine(int timestep) const
{
    return "+ Error reading GRIB file:" + timestepName(timestep);
}

std::string GribReader::timestepLabel(int timestep) const
{
    if (timestep < 0 || timestep >= declaredTimesteps())
        return std::string();
    return GribField::timeText(times[static_cast<std::size_t>(timestep)]);
}
