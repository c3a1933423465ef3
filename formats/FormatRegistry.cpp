#include "formats/FormatRegistry.h"

#include "formats/netcdf/NetcdfReader.h"

FormatRegistry::Format FormatRegistry::recognise(const std::string &path)
{
    if (NetcdfReader::looksLikeNetcdf(path))
        return Netcdf;
    return GridFile;
}

std::string FormatRegistry::title(Format format)
{
    switch (format) {
    case Netcdf:
        return "NetCDF";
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
    return nullptr;
}
