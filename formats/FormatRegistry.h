#pragma once

#include "dataset/DatasetOptions.h"
#include "formats/LibraryReader.h"

#include <memory>
#include <string>

// The one place that knows every file format: which one a file is in (by
// its first bytes, then by its name, so that a damaged file is refused as the
// format it claims to be), and the reader of each. Formats read through a
// library run in the reader process; the grid file's reader is our own code.
class FormatRegistry
{
public:
    enum Format {
        GridFile = 0,   // a ".gri" grid file and its ".NNNNN.dat" data files
        Netcdf = 1,
        Grib = 2,       // GRIB 1 or 2, read with ecCodes
        Vtk = 3,        // VTK files and .pvd series
        OpenFoam = 4,   // an OpenFOAM case
        Fluent = 5,     // a Fluent case and its data
        EnSight = 6,    // an EnSight case
        Cgns = 7,
    };

    // The format of the file at path; GridFile when no other claims it.
    static Format recognise(const std::string &path);
    // Read through a library in the reader process.
    static bool readThroughLibrary(Format format) { return format != GridFile; }
    // How a format is named in messages ("NetCDF").
    static std::string title(Format format);
    // The choices of DatasetOptions a format leaves open to the user.
    struct Choices
    {
        bool velocity = false;      // which variables hold the velocity
        bool level = false;         // the index along a further dimension
    };
    static Choices choices(Format format);
    // The options among options that choose what format leaves no choice
    // in, as the command line names them ("--level 5 and --velocity a,b");
    // empty when every one given applies.
    static std::string inapplicableOptions(Format format, const DatasetOptions &options);
    // A reader of a library format, for the reader process; null for the
    // grid file or a number that is no format.
    // Readies the libraries that read files (tables they load on first use)
    // in a process that will read one; safe on a thread of its own.
    static void prepareLibraries();
    static std::unique_ptr<LibraryReader> createLibraryReader(int format, const std::string &path,
                                                              const DatasetOptions &options);
};
