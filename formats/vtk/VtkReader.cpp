/*
 * Turns a result that VTK can read into channels of floats on one raster. Opening reads timestep 0
 * and takes from it the plane, the velocity, the channel list and the route values take: straight
 * onto the nodes of a grid, or over a mesh that is resampled. Reads by channel number then fetch
 * the timestep's plane, from the kept one where it matches, and write each wanted channel from it.
 * They rely on what opening set, so opening has to succeed first; the kept plane is shared between
 * calls and guarded by a mutex.
 */
#include "formats/vtk/VtkReader.h"

#include "dataset/CfTime.h"
#include "dataset/Dataset.h"
#include "dataset/GridGeometry.h"
#include "dataset/LargeArrays.h"
#include "dataset/ResampledMesh.h"

#include <vtkCellData.h>
#include <vtkDataArray.h>
#include <vtkDataSet.h>
#include <vtkPointData.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text)
{
    // The cast matters where char is signed: a byte above 127 would reach std::tolower as a
    // negative number, for which its result is undefined.
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string number(double value)
{
    std::ostringstream out;
    // Keeps the decimal point whatever the global locale: 0.5 is never written 0,5. The stream's
    // default precision applies, so 0.123456789 comes out as 0.123457.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

std::string joined(const std::vector<std::string> &names)
{
    std::string text;
    for (const std::string &name : names)
        text += (text.empty() ? "" : ", ") + name;
    // An empty list still reads as a word, so a message such as "vector arrays: " does not break
    // off.
    return text.empty() ? std::string("none") : text;
}

std::string firstBytes(const std::string &path, std::size_t count)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(&bytes[0], std::streamsize(count));
    // Cuts the string to what was really read, so the zero padding is not searched: a short file
    // gives a short string, one that cannot be opened an empty one.
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

// Names a velocity array goes by, in the order they are tried.
const char *const velocityNames[] = {"U", "u", "velocity", "Velocity", "vel", "V"};

// Arrays VTK adds of its own, which hold no result.
bool isBookkeeping(const char *name)
{
    // A nameless array counts as bookkeeping too: the callers go on to make a std::string of the
    // name, which must not be given a null pointer.
    return !name || std::strcmp(name, "vtkGhostType") == 0 || std::strcmp(name, "vtkOriginalCellIds") == 0
        || std::strcmp(name, "vtkOriginalPointIds") == 0 || std::strcmp(name, "vtkValidPointMask") == 0;
}

// Looks in one place only, the cells or the points, and gives null when the name is not there;
// callers try the points first and then the cells on that result.
vtkDataArray *arrayOf(vtkDataSet *set, const std::string &name, bool cells)
{
    vtkDataSetAttributes *attributes = cells ? static_cast<vtkDataSetAttributes *>(set->GetCellData())
                                             : static_cast<vtkDataSetAttributes *>(set->GetPointData());
    return attributes ? attributes->GetArray(name.c_str()) : nullptr;
}

} // namespace

// Reads nothing yet. Until an opening has filled the channel list, readChannelsInto() returns
// false.
VtkReader::VtkReader(Kind kind, const std::string &path, const DatasetOptions &options)
    : kind(kind),
      path(path),
      options(options)
{
}

VtkReader::~VtkReader() = default;

// The tests run from the path's type through text headers to binary signatures, and the first
// match decides. kind is written only where true is returned, so the caller's value survives a
// false.
bool VtkReader::recogniseBytes(const std::string &path, Kind &kind)
{
    // With an error code the file system calls do not throw; a path that cannot be examined counts
    // as no folder and goes on to the attempt to open it.
    std::error_code error;
    if (fs::is_directory(path, error)) {
        if (!fs::is_regular_file(fs::path(path) / "system" / "controlDict", error))
            return false;
        kind = Kind::OpenFoam;
        return true;
    }
    // Every file passes through here on its way to its reader: the first
    // bytes are looked at where they lie, without a buffer on the heap.
    char head[4096];
    // Stays 0 when the file cannot be opened. The view below then is empty and the function
    // returns false without looking at head, which is not initialised.
    std::size_t got = 0;
    if (std::FILE *file = std::fopen(path.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
    }
    const std::string_view bytes(head, got);
    // Blank space may come before the XML and legacy headers. The ADF and HDF5 tests further down
    // use the bytes from the very start instead.
    const std::size_t start = bytes.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return false;
    const std::string_view text = bytes.substr(start);
    const auto startsWith = [](std::string_view text, std::string_view prefix) {
        return text.substr(0, prefix.size()) == prefix;
    };
    if (startsWith(text, "<?xml") || startsWith(text, "<VTKFile")) {
        // An XML declaration alone proves nothing: the VTKFile element has to begin within the
        // bytes read, or the file is some other XML.
        const std::size_t file = bytes.find("<VTKFile");
        if (file == std::string_view::npos)
            return false;
        // If the closing '>' lies beyond the bytes read, find gives npos; npos minus file is still
        // a huge count, and substr stops at the end of the bytes.
        const std::string_view tag = bytes.substr(file, bytes.find('>', file) - file);
        // The quotes are part of the search, so only a whole attribute value matches, in either
        // quoting style that XML allows.
        kind = tag.find("\"Collection\"") != std::string_view::npos || tag.find("'Collection'") != std::string_view::npos
                 ? Kind::Collection : Kind::VtkFile;
        return true;
    }
    if (startsWith(text, "# vtk DataFile")) {
        kind = Kind::VtkFile;
        return true;
    }
    // OpenFOAM dictionaries open with a FoamFile header, after the banner comment.
    const std::size_t foam = bytes.find("FoamFile");
    // The word alone is not enough: an opening brace must follow it somewhere in the bytes read.
    if (foam != std::string_view::npos && bytes.find('{', foam) != std::string_view::npos) {
        kind = Kind::OpenFoam;
        return true;
    }
    // An EnSight case file: "FORMAT" on the first line that is no comment.
    std::size_t line = 0;
    while (line < bytes.size()) {
        // The minimum turns a missing newline into the end of the bytes. The last line is then
        // still looked at, and line moves past the end, which stops the loop.
        const std::size_t end = std::min(bytes.find('\n', line), bytes.size());
        const std::string_view content = bytes.substr(line, end - line);
        const std::size_t first = content.find_first_not_of(" \t\r");
        if (first != std::string_view::npos && content[first] != '#') {
            if (startsWith(content.substr(first), "FORMAT")) {
                kind = Kind::EnSight;
                return true;
            }
            // The first line with content decides, so a FORMAT further down does not count. The
            // loop is left without returning because the binary formats are still to be tried.
            break;
        }
        line = end + 1;
    }
    // CGNS: an ADF database, or an HDF5 file with CGNS's version node (HDF5 alone may be NetCDF-4).
    if (startsWith(bytes, "@(#)ADF Database")) {
        kind = Kind::Cgns;
        return true;
    }
    static const char hdf5[8] = {'\x89', 'H', 'D', 'F', '\r', '\n', '\x1a', '\n'};
    // The length test comes first, as memcmp would otherwise compare bytes of head that were never
    // read. The node's name may lie beyond the first 4096 bytes, hence the second, longer read; it
    // is paid for by HDF5 files alone.
    if (got >= 8 && std::memcmp(head, hdf5, 8) == 0
        && firstBytes(path, 65536).find("CGNSLibraryVersion") != std::string::npos) {
        kind = Kind::Cgns;
        return true;
    }
    return false;
}

// Goes by the name alone and opens nothing. Extensions match in any case (".VTU"), controlDict
// only as spelt. Only the last extension is seen: "run.cas.gz" has ".gz" and is not recognised.
bool VtkReader::recogniseName(const std::string &path, Kind &kind)
{
    const fs::path file(path);
    const std::string extension = lower(file.extension().string());
    if (extension == ".vtk" || extension == ".vti" || extension == ".vtr" || extension == ".vts"
        || extension == ".vtu" || extension == ".vtp" || extension == ".vtm")
        kind = Kind::VtkFile;
    else if (extension == ".pvd")
        kind = Kind::Collection;
    else if (extension == ".foam" || extension == ".openfoam" || file.filename() == "controlDict")
        kind = Kind::OpenFoam;
    else if (extension == ".cas")
        kind = Kind::Fluent;
    else if (extension == ".case" || extension == ".encas")
        kind = Kind::EnSight;
    else if (extension == ".cgns")
        kind = Kind::Cgns;
    else
        return false;
    return true;
}

std::string VtkReader::title(Kind kind)
{
    switch (kind) {
    case Kind::OpenFoam: return "OpenFOAM";
    case Kind::Fluent: return "Fluent";
    case Kind::EnSight: return "EnSight";
    case Kind::Cgns: return "CGNS";
    // Both kinds fall through to the common name below. Without a default label, a compiler that
    // checks switches over enums can point out a new kind that has no title.
    case Kind::VtkFile:
    case Kind::Collection: break;
    }
    return "VTK";
}

// Returns false in every case, so that callers can report and fail in one statement. The full stop
// is added here; reasons come without one.
bool VtkReader::refuse(const std::string &reason) const
{
    std::cerr << "+ Error reading " << title(kind) << " file:" << path << ": " << reason << "." << std::endl
              << std::endl;
    return false;
}

bool VtkReader::open(GridGeometry &grid)
{
    std::vector<float> columns;
    std::vector<float> rows;
    if (!openAxes(columns, rows))
        return false;
    if (!grid.setAxes(columns, rows))
        return refuse("its raster of " + std::to_string(columns.size()) + " x " + std::to_string(rows.size())
                      + " nodes is too large");
    return true;
}

// The order of the steps matters: the plane is chosen before anything is asked of it, and the
// velocity and channels are read from the plane, not from the full data set.
bool VtkReader::openAxes(std::vector<float> &columns, std::vector<float> &rows)
{
    std::cout << "- Loading " << title(kind) << " file '" << path << "' ... " << std::endl;
    std::string problem;
    if (!source.open(path, kind, problem))
        return refuse(problem);
    vtkSmartPointer<vtkDataSet> first = source.read(0, problem);
    if (!first)
        return refuse(problem);
    if (!plane.choose(first, options.level, problem))
        return refuse(problem);
    if (plane.shape() == VtkPlane::Shape::MidPlane)
        std::cout << "- One cell thick: shown in its mid-plane." << std::endl;
    if (plane.shape() == VtkPlane::Shape::Cut)
        std::cout << "- Level: plane " << plane.level() << " of " << VtkPlane::cutLevels << " (0 to "
                  << VtkPlane::cutLevels - 1 << "), " << levelLabel(plane.level())
                  << "; choose another with --level K." << std::endl;
    vtkSmartPointer<vtkDataSet> flat = plane.planeOf(first);
    // Has to run before listChannels(): it replaces the whole channel list with the three velocity
    // entries, and listChannels() appends after them.
    if (!chooseVelocity(flat))
        return false;
    listChannels(flat);
    // A single channel on cells sends them all over the mesh, node arrays included, since the
    // direct route writes one value per grid node: a grid of 3 x 3 nodes has just 4 cells.
    const bool onCells = std::any_of(channels.begin(), channels.end(), [](const Channel &c) { return c.cells; });
    if (!onCells && VtkPlane::rectilinearAxes(flat, columns, rows)) {
        std::cout << "- Grid: " << columns.size() << " x " << rows.size() << " nodes." << std::endl;
        // The mesh is dropped; the call is made for what the plane keeps of it, the sizes and
        // index maps that fits() and values() go by for every timestep.
        Mesh unused;
        if (!plane.buildMesh(flat, unused, problem))
            return refuse(problem);
        nodes = columns.size() * rows.size();
    } else {
        Mesh mesh;
        if (!plane.buildMesh(flat, mesh, problem))
            return refuse(problem);
        // Both counts are taken now because the mesh is moved away just below.
        const int meshNodes = mesh.nodeCount();
        const int meshCells = mesh.fileCellCount();
        auto made = std::make_shared<ResampledMesh>(std::move(mesh));
        if (made->isEmpty())
            return refuse("its cells cover no area in the x-y plane");
        columns = made->raster().columnXs();
        rows = made->raster().rowYs();
        std::cout << "- Mesh: " << meshNodes << " nodes, " << meshCells << " cells, shown on " << columns.size()
                  << " x " << rows.size() << " texels." << std::endl;
        // The raster's texels, not the mesh's nodes: this is the length of every target array that
        // fill() writes.
        nodes = std::size_t(made->raster().texelCount());
        // A pointer set here is also the switch by which fill() takes the resampling route; on the
        // direct route it stays null.
        resampled = std::move(made);
    }
    if (source.timestepCount() > 1)
        std::cout << "- Time: " << source.timestepCount() << " timesteps." << std::endl;
    // Reached only when nothing can refuse the file any more, so a failed opening does not replace
    // the kept plane.
    std::lock_guard<std::mutex> lock(keeping);
    keptTimestep = 0;
    keptPlane = flat;
    return true;
}

// Fails only for a velocity the options name that is absent or lies partly on points and partly on
// cells. Finding none by the usual names is no failure: the x and y channels then hold zeros.
bool VtkReader::chooseVelocity(vtkDataSet *flat)
{
    // Every array that could be named, for the pairs, the candidates and the refusal lines.
    std::vector<std::string> vectors;
    std::vector<std::string> scalars;
    // Points come before cells here and in the lookups below, so a name that exists in both places
    // means the point array.
    for (bool onCells : {false, true}) {
        vtkDataSetAttributes *attributes = onCells ? static_cast<vtkDataSetAttributes *>(flat->GetCellData())
                                                   : static_cast<vtkDataSetAttributes *>(flat->GetPointData());
        for (int k = 0; k < attributes->GetNumberOfArrays(); ++k) {
            vtkDataArray *array = attributes->GetArray(k);
            if (!array || isBookkeeping(array->GetName()))
                continue;
            const int components = array->GetNumberOfComponents();
            if (components == 1) {
                scalars.push_back(array->GetName());
            } else if (components <= 3) {
                // An array of more than three components goes into neither list, so it is never
                // offered as a velocity.
                vectors.push_back(array->GetName());
                scalars.push_back(vectors.back() + "_x");
                scalars.push_back(vectors.back() + "_y");
            }
        }
    }
    candidates = scalars;
    // A name as the user gives it: a scalar array, or a component of a vector array ("U_x").
    const auto component = [flat](const std::string &name, bool &cells) -> Channel {
        // The whole name is tried first, so a scalar array that is itself called "U_x" wins over
        // the x component of a vector U.
        for (bool onCells : {false, true}) {
            vtkDataArray *array = arrayOf(flat, name, onCells);
            if (array && array->GetNumberOfComponents() == 1) {
                cells = onCells;
                return {name, name, onCells, -1};
            }
        }
        // The last underscore must stand just before the final letter: in "Mean_U_x" it is at 6,
        // and 6 + 2 is the length 8, giving array "Mean_U" and axis 0.
        const std::size_t underscore = name.rfind('_');
        if (underscore != std::string::npos && underscore + 2 == name.size()) {
            const int axis = name.back() == 'x' ? 0 : name.back() == 'y' ? 1 : name.back() == 'z' ? 2 : -1;
            const std::string base = name.substr(0, underscore);
            for (bool onCells : {false, true}) {
                vtkDataArray *array = arrayOf(flat, base, onCells);
                // The count must exceed the axis: a vector of two components has x and y, but
                // asking for its z (axis 2) finds nothing.
                if (axis >= 0 && array && array->GetNumberOfComponents() > axis && array->GetNumberOfComponents() <= 3) {
                    cells = onCells;
                    return {name, base, onCells, axis};
                }
            }
        }
        // An empty array name is how the caller sees that nothing matched.
        return {};
    };
    const auto vectorArray = [flat](const std::string &name, bool &cells) {
        for (bool onCells : {false, true}) {
            vtkDataArray *array = arrayOf(flat, name, onCells);
            if (array && array->GetNumberOfComponents() >= 2 && array->GetNumberOfComponents() <= 3) {
                cells = onCells;
                return true;
            }
        }
        return false;
    };
    // Without an array name fill() writes zeros. These defaults stay for x and y when there is no
    // velocity, and for z in every case, so channels 0 to 2 always exist.
    Channel x{"Velocity x", "", false, -1};
    Channel y{"Velocity y", "", false, -1};
    const Channel z{"Velocity z", "", false, -1};
    bool cells = false;
    std::string taken;
    if (options.noVelocity) {
        std::cout << "- Velocity: none (chosen)." << std::endl;
    } else if (!options.velocityU.empty() && options.velocityV.empty()) {
        if (!vectorArray(options.velocityU, cells))
            return refuse("it has no vector array '" + options.velocityU + "' for the velocity; vector arrays: "
                          + joined(vectors));
        x = {options.velocityU + "_x", options.velocityU, cells, 0};
        y = {options.velocityU + "_y", options.velocityU, cells, 1};
        taken = options.velocityU;
        std::cout << "- Velocity: " << options.velocityU << " (chosen)." << std::endl;
    } else if (!options.velocityU.empty()) {
        bool cellsV = false;
        x = component(options.velocityU, cells);
        y = component(options.velocityV, cellsV);
        if (x.array.empty() || y.array.empty())
            return refuse("it has no scalar arrays or vector components '" + options.velocityU + "' and '"
                          + options.velocityV + "' for the velocity; candidates: " + joined(scalars));
        if (cells != cellsV)
            return refuse("'" + options.velocityU + "' and '" + options.velocityV
                          + "' lie one on the points and one on the cells");
        // Only the x and y components of one vector, in that order, count as taking that vector:
        // U_x,U_y has components 0 and 1. Two scalars have -1 and -1, so taken stays empty and no
        // pair is moved to the front.
        if (x.array == y.array && x.component + 1 == y.component && x.component == 0)
            taken = x.array;
        std::cout << "- Velocity: " << options.velocityU << ", " << options.velocityV << " (chosen)." << std::endl;
    } else {
        // The order of names outranks the place: a U on the cells is taken before a velocity on
        // the points.
        for (const char *name : velocityNames) {
            if (vectorArray(name, cells)) {
                x = {std::string(name) + "_x", name, cells, 0};
                y = {std::string(name) + "_y", name, cells, 1};
                taken = name;
                std::cout << "- Velocity: " << name << (cells ? " (on cells)." : ".") << std::endl;
                break;
            }
        }
        if (x.array.empty())
            std::cout << "- The dataset has no velocity (vector arrays: " << joined(vectors)
                      << "): arrows and streamlines are off; name one with --velocity NAME or --velocity U,V."
                      << std::endl;
    }
    velocityFound = !x.array.empty();
    // The vector arrays as pairs, the one taken first.
    pairs.clear();
    if (!taken.empty())
        pairs.emplace_back(taken + "_x", taken + "_y");
    for (const std::string &name : vectors) {
        if (name != taken)
            pairs.emplace_back(name + "_x", name + "_y");
    }
    // Assigned, not appended, so the velocity has the fixed indices 0, 1 and 2 whatever the list
    // held before.
    channels = {x, y, z};
    return true;
}

void VtkReader::listChannels(vtkDataSet *flat)
{
    std::vector<std::string> shown;
    std::vector<std::string> skipped;
    const auto add = [&](const Channel &channel) {
        // The search skips the three velocity entries, which must already be there. They often
        // bear the same name as an array's component: with U as velocity, "U_x" is channel 0 and
        // is listed again without counting as a duplicate.
        const bool taken = std::any_of(channels.begin() + 3, channels.end(),
                                       [&](const Channel &c) { return c.name == channel.name; });
        Channel named = channel;
        // Points are listed first, so a p in both places appears as "p" and "p (cells)". On the
        // points it happens when a scalar "U_x" precedes a vector U, whose own component becomes
        // "U_x (points)".
        if (taken)
            named.name += channel.cells ? " (cells)" : " (points)";
        channels.push_back(named);
        shown.push_back(named.name);
    };
    // Every array is a channel, the velocity's too (a user colours by its x component).
    for (bool cells : {false, true}) {
        vtkDataSetAttributes *attributes = cells ? static_cast<vtkDataSetAttributes *>(flat->GetCellData())
                                                 : static_cast<vtkDataSetAttributes *>(flat->GetPointData());
        for (int k = 0; k < attributes->GetNumberOfArrays(); ++k) {
            vtkDataArray *array = attributes->GetArray(k);
            if (!array || isBookkeeping(array->GetName()))
                continue;
            const std::string name = array->GetName();
            const int components = array->GetNumberOfComponents();
            if (components == 1) {
                add({name, name, cells, -1});
                continue;
            }
            if (components > 3) {
                skipped.push_back(name);
                continue;
            }
            // For a vector, component -1 stands for its length. The list is made once, from the
            // first timestep: a vector whose z is zero throughout that plane has no _z channel
            // later either.
            add({name, name, cells, -1});
            add({name + "_x", name, cells, 0});
            add({name + "_y", name, cells, 1});
            // A z component only where there is one to see.
            if (components == 3 && std::fabs(array->GetRange(2)[0]) + std::fabs(array->GetRange(2)[1]) > 0.0)
                add({name + "_z", name, cells, 2});
        }
    }
    std::cout << "- Channels: " << joined(shown) << "." << std::endl;
    if (!skipped.empty())
        std::cout << "- Not shown (tensors): " << joined(skipped) << "." << std::endl;
}

std::string VtkReader::channelName(int channel) const
{
    return channel >= 0 && channel < channelCount() ? channels[std::size_t(channel)].name : std::string();
}

// Returns a counted pointer, so a plane stays alive for its caller even when another call replaces
// the kept one meanwhile.
vtkSmartPointer<vtkDataSet> VtkReader::planeOf(int timestep, std::string &problem) const
{
    {
        std::lock_guard<std::mutex> lock(keeping);
        if (keptPlane && keptTimestep == timestep)
            return keptPlane;
    }
    // The lock is not held during the read, so a slow one does not block calls that find their
    // timestep kept. Two calls may therefore read the same timestep; each returns its own plane
    // and the later one is kept.
    vtkSmartPointer<vtkDataSet> set = source.read(timestep, problem);
    if (!set)
        return nullptr;
    vtkSmartPointer<vtkDataSet> flat = plane.planeOf(set);
    // Tested before the plane is kept or used: values() picks points and cells by numbers recorded
    // from the first mesh, which mean nothing in a mesh of another size.
    if (!plane.fits(flat)) {
        problem = "its mesh differs from the first timestep's";
        return nullptr;
    }
    // The number and the plane change under one lock, so no call can see the plane of one timestep
    // beside the number of another.
    std::lock_guard<std::mutex> lock(keeping);
    keptTimestep = timestep;
    keptPlane = flat;
    return flat;
}

bool VtkReader::readTimestep(int timestep, std::vector<std::vector<float>> &values) const
{
    std::vector<int> all(channels.size());
    for (std::size_t k = 0; k < all.size(); ++k)
        all[k] = int(k);
    return readChannels(timestep, all, values);
}

bool VtkReader::readTimestepInto(int timestep, float *const *targets) const
{
    // Channel k goes to targets[k]: the list is simply 0, 1, 2 and so on, and targets needs an
    // entry for each channel.
    std::vector<int> all(channels.size());
    for (std::size_t k = 0; k < all.size(); ++k)
        all[k] = int(k);
    return readChannelsInto(timestep, all, targets);
}

bool VtkReader::readChannelsInto(int timestep, const std::vector<int> &wanted, float *const *targets) const
{
    if (timestep < 0 || timestep >= declaredTimesteps() || channels.empty())
        return false;
    // Every index is checked before anything is read, so a bad one leaves all targets untouched.
    for (int k : wanted) {
        if (k < 0 || k >= channelCount())
            return false;
    }
    std::string problem;
    vtkSmartPointer<vtkDataSet> flat = planeOf(timestep, problem);
    if (!flat)
        return false;
    // Targets follow the order of wanted, not the channel numbers: for wanted {5, 0}, channel 5
    // goes to targets[0]. All of them come from the one plane fetched above.
    for (std::size_t i = 0; i < wanted.size(); ++i)
        fill(channels[std::size_t(wanted[i])], flat, targets[i]);
    return true;
}

void VtkReader::fill(const Channel &channel, vtkDataSet *flat, float *target) const
{
    // A channel without an array is zero by definition, unlike one whose array is absent from this
    // timestep, which gets NaN below.
    if (channel.array.empty()) {
        std::fill(target, target + nodes, 0.0f);
        return;
    }
    // Looked up by name at each timestep, as every data set has arrays of its own. In the test
    // below, component -1 is raised to 0 and so needs at least one component; component 1 needs
    // two.
    vtkDataArray *array = arrayOf(flat, channel.array, channel.cells);
    // A field a timestep lacks (OpenFOAM's initial conditions, say) has no data there.
    if (!array || array->GetNumberOfComponents() <= std::max(channel.component, 0)) {
        std::fill(target, target + nodes, std::numeric_limits<float>::quiet_NaN());
        return;
    }
    // Passing false for cells is right here: opening takes this route only when no channel lies on
    // cells.
    if (!resampled) {
        plane.values(array, false, channel.component, target);
        return;
    }
    // One buffer per thread, reused from channel to channel, so concurrent reads need no lock
    // here. Its contents hold only until the next fill() on the same thread.
    thread_local std::vector<float> meshValues;
    const Mesh::ValueLocation location = channel.cells ? Mesh::ValueLocation::Cells : Mesh::ValueLocation::Nodes;
    // Sized for the place the values lie on, since a mesh's cell and node counts differ; the size
    // is set anew for each channel.
    resizeLargeArray(meshValues, std::size_t(resampled->mesh().valueCount(location)));
    plane.values(array, channel.cells, channel.component, meshValues.data());
    resampled->gather(meshValues.data(), location, target);
}

std::string VtkReader::unreadableTimestepLine(int timestep) const
{
    return "+ Error reading " + title(kind) + " file:" + timestepName(timestep);
}

std::string VtkReader::timestepLabel(int timestep) const
{
    // An empty label stands for a result without times as well as for a timestep out of range.
    if (!source.hasTimes() || timestep < 0 || timestep >= source.timestepCount())
        return std::string();
    return CfTime::plainText(source.time(timestep), source.timeUnits());
}

std::string VtkReader::levelLabel(int index) const
{
    // The plane has levels only when it is a cut; for a flat or mid-plane set the count is 0, so
    // every index gives an empty label.
    if (index < 0 || index >= plane.levelCount())
        return std::string();
    return "z = " + number(plane.levelZ(index));
}
