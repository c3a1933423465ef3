#include "formats/FormatRegistry.h"

#include "formats/grib/GribReader.h"
#include "formats/netcdf/NetcdfReader.h"

#include <vector>

FormatRegistry::Format FormatRegistry::recognise(const std::string &path)
{
    if (NetcdfReader::looksLikeNetcdf(path))
        return Netcdf;
    if (GribReader::looksLikeGrib(path))
        return Grib;
    return GridFile;
}

std::string FormatRegistry::title(Format format)
{
    switch (format) {
    case Netcdf:
        return "NetCDF";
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
    open.velocity = format == Netcdf;
    open.level = format == Netcdf;
    return open;
}

std::string FormatRegistry::inapplicableOptions(Format format, const DatasetOptions &options)
{
    const Choices open = choices(format);
    std::vector<std::string> given;
    // Level 0 is what every dataset shows: asking for it asks for nothing.
    if (!open.level && options.level != 0)
        given.push_back("--level " + std::to_string(options.level));
    if (!open.velocity && !(options.velocityU.empty() && options.velocityV.empty()))
        given.push_back("--velocity " + options.velocityU + "," + options.velocityV);
    std::string text;
    for (size_t k = 0; k < given.size(); ++k)
        text += (k == 0 ? "" : k + 1 == given.size() ? " and " : ", ") + given[k];
    return text;
}

std::unique_ptr<LibraryReader> FormatRegistry::createLibraryReader(int format, const std::string &path,
                                                                   const DatasetOptions &options)
{
    if (format == Netcdf)
        return std::make_unique<NetcdfReader>(path, options);
    if (format == Grib)
        return std::make_unique<GribReader>(path, options);
    return nullptr;
}
