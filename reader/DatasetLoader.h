#pragma once

#include "dataset/DatasetOptions.h"
#include "dataset/DatasetReader.h"

#include <memory>
#include <string>

class Dataset;

// Opens a file of any format as a dataset: the registry tells the format, a
// library format is read in the reader process, a grid file in this one.
class DatasetLoader
{
public:
    // The reader of the file at path. A grid file: path is any path whose
    // extension is replaced by ".gri" for the grid file and by ".00000.dat"
    // for the data file; swap: its files hold big-endian floats. options
    // apply to the formats that leave choices open.
    static std::shared_ptr<DatasetReader> readerFor(const std::string &path, bool swap,
                                                    const DatasetOptions &options = DatasetOptions());
    // Loads the file into dataset, which must be empty: true when the grid
    // and timestep 0 were read completely (Dataset::open). Options the
    // file's format has no choice for refuse the file with a "+ " line.
    static bool load(Dataset &dataset, const std::string &path, bool swap,
                     const DatasetOptions &options = DatasetOptions());
};
