#include "formats/FormatRegistry.h"

#include "formats/grib/GribReader.h"
#include "formats/netcdf/NetcdfReader.h"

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

std::unique_ptr<LibraryReader> FormatRegistry::createLibraryReader(int format, const std::string &path,
                                                                   const DatasetOptions &options)
{
    if (format == Netcdf)
        return std::make_unique<NetcdfReader>(path, options);
    if (format == Grib)
        return std::make_unique<GribReader>(path, options);
    return nullptr;
}
