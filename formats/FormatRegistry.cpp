/*
 * Decides which format a file is in and builds the matching library reader. Recognition asks the
 * format classes in a fixed order and falls back to the grid file, so it has an answer for any
 * path. The factory takes the format as a number and examines the file again, because more than
 * one VTK kind shares a number. The same number selects the title used in messages and the options
 * a user may set. No state is kept here between calls.
 */
#include "formats/FormatRegistry.h"

#include "formats/grib/GribHandle.h"
#include "formats/grib/GribReader.h"
#include "formats/netcdf/NetcdfReader.h"
#include "formats/vtk/VtkReader.h"

#include <vector>

namespace {

// Many to one: a plain VTK file and a collection both become Vtk, so the kind cannot be recovered
// from the format alone.
FormatRegistry::Format formatOf(VtkReader::Kind kind)
{
    switch (kind) {
    case VtkReader::Kind::OpenFoam: return FormatRegistry::OpenFoam;
    case VtkReader::Kind::Fluent: return FormatRegistry::Fluent;
    case VtkReader::Kind::EnSight: return FormatRegistry::EnSight;
    case VtkReader::Kind::Cgns: return FormatRegistry::Cgns;
    case VtkReader::Kind::VtkFile:
    case VtkReader::Kind::Collection: break;
    }
    return FormatRegistry::Vtk;
}

} // namespace

FormatRegistry::Format FormatRegistry::recognise(const std::string &path)
{
    // CFD results by their first bytes before NetCDF, whose HDF5 files a
    // CGNS file shares its first bytes with; then by name.
    VtkReader::Kind kind = VtkReader::Kind::VtkFile;
    if (VtkReader::recogniseBytes(path, kind))
        return formatOf(kind);
    if (NetcdfReader::looksLikeNetcdf(path))
        return Netcdf;
    if (GribReader::looksLikeGrib(path))
        return Grib;
    // Names count only after the byte tests have failed, so a file recognised as NetCDF stays
    // NetCDF even under a CFD-like name.
    if (VtkReader::recogniseName(path, kind))
        return formatOf(kind);
    return GridFile;
}

std::string FormatRegistry::title(Format format)
{
    switch (format) {
    case Netcdf:
        return "NetCDF";
    case Vtk:
        return VtkReader::title(VtkReader::Kind::VtkFile);
    case OpenFoam:
        return VtkReader::title(VtkReader::Kind::OpenFoam);
    case Fluent:
        return VtkReader::title(VtkReader::Kind::Fluent);
    case EnSight:
        return VtkReader::title(VtkReader::Kind::EnSight);
    case Cgns:
        return VtkReader::title(VtkReader::Kind::Cgns);
    case Grib:
        return "GRIB";
    case GridFile:
        break;
    }
    return "grid";
}

FormatRegistry::Choices FormatRegistry::choices(Format format)
{
    Choices open;
    // GRIB and the grid file fall outside both tests below and leave velocity and level false.
    const bool cfd = format == Vtk || format == OpenFoam || format == Fluent || format == EnSight || format == Cgns;
    open.velocity = format == Netcdf || cfd;
    open.level = format == Netcdf || cfd;
    return open;
}

std::string FormatRegistry::inapplicableOptions(Format format, const DatasetOptions &options)
{
    const Choices open = choices(format);
    std::vector<std::string> given;
    // Level 0 is what every dataset shows: asking for it asks for nothing.
    if (!open.level && options.level != 0)
        given.push_back("--level " + std::to_string(options.level));
    // Either component alone counts as given: with only V set, to b, the text is "--velocity ,b".
    if (!open.velocity && !(options.velocityU.empty() && options.velocityV.empty()))
        given.push_back("--velocity " + options.velocityU + (options.velocityV.empty() ? "" : "," + options.velocityV));
    std::string text;
    // The last of several items is joined with " and ", earlier ones with commas: two items read
    // "a and b".
    for (size_t k = 0; k < given.size(); ++k)
        text += (k == 0 ? "" : k + 1 == given.size() ? " and " : ", ") + given[k];
    return text;
}

void FormatRegistry::prepareLibraries()
{
    GribHandle::warmUp();
}

std::unique_ptr<LibraryReader> FormatRegistry::createLibraryReader(int format, const std::string &path,
                                                                   const DatasetOptions &options)
{
    if (format == Netcdf)
        return std::make_unique<NetcdfReader>(path, options);
    if (format == Vtk || format == OpenFoam || format == Fluent || format == EnSight || format == Cgns) {
        // A .pvd is told by its first bytes, else by its name.
        VtkReader::Kind kind = VtkReader::Kind::VtkFile;
        if (!VtkReader::recogniseBytes(path, kind))
            VtkReader::recogniseName(path, kind);
        // The requested format wins over what the file looks like. A collection maps to Vtk and so
        // keeps its kind when Vtk is asked for, but a file that looks like CGNS is opened as
        // Fluent if Fluent was requested.
        if (formatOf(kind) != Format(format))
            kind = format == OpenFoam ? VtkReader::Kind::OpenFoam
                 : format == Fluent ? VtkReader::Kind::Fluent
                 : format == EnSight ? VtkReader::Kind::EnSight
                 : format == Cgns ? VtkReader::Kind::Cgns : VtkReader::Kind::VtkFile;
        return std::make_unique<VtkReader>(kind, path, options);
    }
    if (format == Grib)
        return std::make_unique<GribReader>(path, options);
    return nullptr;
}
