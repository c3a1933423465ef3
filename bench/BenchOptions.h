#pragma once

#include <string>
#include <vector>

// Command-line options of the benchmark program.
//
//   ondrevo_bench [--sizes 256,512,1024,2048] [--reps 5] [--dseps 5,10]
//                 [--data FOLDER] [--dump-lines FILE] [--open-sizes 4096,8192] [--netcdf N] [--grib N] [--cfd N]
//                 [--many-variables N]
class BenchOptions
{
public:
    // Fills the options from the arguments after the program name. Returns
    // false with a one-line reason in error when an argument is not understood.
    bool parse(const std::vector<std::string> &arguments, std::string &error);
    static std::string usage();

    std::vector<int> sizes{256, 512, 1024, 2048};   // grid nodes per side, one field per entry
    int reps = 5;                                   // timed runs per figure; the median is shown
    std::vector<int> dSeps{5, 10};                  // separating distances of the even placement, texels
    std::string dataFolder;                         // where the fields are written; empty: a temporary folder
    std::string dumpLinesFile;                      // evenly spaced lines of the last size, first DSep; empty: none
    std::vector<int> openSizes;                     // big fields whose opening is measured (OpeningBenchmark)
    std::vector<int> playbackSizes;                 // fields whose playback alone is measured (PlaybackBenchmark)
    int gribOpens = 0;                              // opens of the GRIB 2 forecast (GribBenchmark); 0: none
    int cfdOpens = 0;                               // opens of the 1M-cell .vtu (CfdBenchmark), then the OpenFOAM playback; 0: none
    int netcdfOpens = 0;                            // opens of the NetCDF field and its .gri twin (NetcdfBenchmark); 0: none
    int manyVariableOpens = 0;                      // opens of a 60-variable NetCDF file and its u, v twin; 0: none

private:
    static bool parseList(const std::string &text, int lowest, int highest, std::vector<int> &values);
};
