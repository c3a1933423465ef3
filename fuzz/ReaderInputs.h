#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The inputs of the file-reader fuzz targets and their run through the real
// readers. The fuzz targets, and the robustness test that replays their
// corpora and regression files, share this code, so a file that crashed a
// fuzz target crashes the test in the same place.
//
// A dataset input holds a grid file and a data file in one byte string:
//   bytes 0 .. 3   a little-endian 32-bit word: bit 31 set asks the loader to
//                  swap the bytes of every float; bits 0 .. 30 are the length
//                  of the grid file (cut to what follows the word)
//   then           the grid file (".gri"), that many bytes
//   then           the data file of timestep 0 (".00000.dat"), all the rest
// An input shorter than the word is a grid file alone, without data file.
//
// A transfer-function input is the XML file itself, byte for byte, and a
// NetCDF-file input the file (classic or netCDF-4, damaged or not), a VTK-file
// input the file likewise.
struct DatasetInput
{
    std::string grid;
    std::string data;
    bool swap = false;
    bool hasDataFile = true;

    static DatasetInput split(const std::uint8_t *bytes, std::size_t size);
    std::string join() const;
};

// What a run of an input through a reader came to.
struct ReaderOutcome
{
    bool accepted = false;      // the reader returned true
    int nodes = 0;              // dataset: grid nodes after a successful load
    int channels = 0;           // dataset: channel count; transfer function: points read
};

// Writes the dataset input's two files into folder (which must exist) as
// "input.gri" and "input.00000.dat" and loads them with Dataset::load. On
// success it goes on as the view does with a fresh dataset: it adds the
// node-position and velocity-magnitude channels and samples every channel at
// the corners, the centre and just outside of the grid. Checks that must hold
// for any input (channel sizes, findNode against the linear scan) end the
// process with a message and abort() when they fail, which the fuzzer reports.
ReaderOutcome runDatasetInput(const std::uint8_t *bytes, std::size_t size, const std::string &folder);

// Writes the transfer-function input into folder as "input.xml" and reads it
// with TransferFunctionFile::load; on success the point and colour lists must
// be equally long (else abort()).
ReaderOutcome runTransferInput(const std::uint8_t *bytes, std::size_t size, const std::string &folder);

// Writes the NetCDF-file input into folder as "input.nc", loads it with
// Dataset::load, which reads it through the reader process, and reads its
// first four timesteps (each may cost the reader process's time limit). The netCDF library and HDF5 crash or hang on
// some damaged files: there that ends the reader process with an error
// line, which counts as a refusal. The dataset's channels must hold one
// value per node (else abort()).
ReaderOutcome runNetcdfFileInput(const std::uint8_t *bytes, std::size_t size, const std::string &folder);
// The same for a GRIB file (input.grib2 in folder), read with ecCodes in the
// reader process; a crash of the library there is a refusal.
ReaderOutcome runGribFileInput(const std::uint8_t *bytes, std::size_t size, const std::string &folder);

// For a fuzz target that opens files through the reader process: a hung
// library is given up on well within libFuzzer's own -timeout, and the
// reader processes (not this one, whose options are read already) end on a
// library crash at once, without a symbolised report; libraryAborts: also on
// the library's abort().
void prepareReaderProcessFuzzing(bool libraryAborts);

// Writes the VTK-file input into folder as "input.vtu" (XML or legacy; the
// first bytes tell which), loads it with DatasetLoader::load, which reads it
// through the reader process with VTK, and reads its further timesteps as
// runNetcdfFileInput does. VTK crashes on some damaged files: that ends the
// reader process with an error line, a refusal. The dataset's channels must
// hold one value per node (else abort()).
ReaderOutcome runVtkFileInput(const std::uint8_t *bytes, std::size_t size, const std::string &folder);

// A new empty folder under the system's temporary folder for the inputs'
// files, named after prefix and the process id, removed with its files when
// the object goes.
class InputFolder
{
public:
    explicit InputFolder(const std::string &prefix);
    ~InputFolder();
    InputFolder(const InputFolder &) = delete;
    InputFolder &operator=(const InputFolder &) = delete;
    const std::string &path() const { return folder; }

private:
    std::string folder;
};
