/*
 * Reads the benchmark's arguments as pairs of a name and a value and stores each value in its
 * option field. Parsing stops at the first pair that can't be used and puts the reason into error;
 * fields set by earlier pairs keep their new values. Numbers and lists are checked completely
 * before they are stored, so a rejected value leaves its own field as it was.
 */
#include "bench/BenchOptions.h"

#include <cstdlib>
#include <sstream>

namespace {

bool parseInt(const std::string &text, int lowest, int highest, int &value)
{
    // strtol would read an empty text as 0, which passes wherever 0 is in the range.
    if (text.empty())
        return false;
    char *end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // Text left after the number, as in "12x", is refused. A number too large for long comes back
    // as the largest long and fails the range check, which is made before the cast to int could
    // cut it short.
    if (*end != '\0' || number < lowest || number > highest)
        return false;
    value = static_cast<int>(number);
    return true;
}

} // namespace

// Turns "256,512" into {256, 512}. A single bad item rejects the whole list, and values is written
// only at the end, so it keeps its former content on failure.
bool BenchOptions::parseList(const std::string &text, int lowest, int highest, std::vector<int> &values)
{
    std::vector<int> parsed;
    std::stringstream items(text);
    std::string item;
    // An empty item in the middle, as in "256,,512", reaches parseInt and is refused; a comma at
    // the very end yields no further item, so "256," is read as {256}.
    while (std::getline(items, item, ',')) {
        int value = 0;
        if (!parseInt(item, lowest, highest, value))
            return false;
        parsed.push_back(value);
    }
    // An empty text yields no items at all and would otherwise count as an understood, empty list.
    if (parsed.empty())
        return false;
    values = parsed;
    return true;
}

// The arguments must start at the first option, without the program name, because names are
// expected at even positions. An option given twice keeps its last value.
bool BenchOptions::parse(const std::vector<std::string> &arguments, std::string &error)
{
    for (size_t k = 0; k < arguments.size(); k += 2) {
        const std::string &name = arguments[k];
        // The names are checked before the value, so an unknown name at the end is reported as
        // unknown and not as lacking a value. A new option belongs both here and in the chain
        // below, whose final else takes whatever is left as --dump-lines and would store the value
        // as its file name.
        if (name != "--sizes" && name != "--reps" && name != "--dseps" && name != "--data"
            && name != "--dump-lines" && name != "--open-sizes" && name != "--netcdf" && name != "--cfd" && name != "--grib"
            && name != "--many-variables"
            && name != "--playback-sizes") {
            error = "unknown argument '" + name + "'";
            return false;
        }
        // With "--reps" as the only argument, k + 1 is 1 and equals the size, so the index is
        // tested before the value is looked at.
        if (k + 1 >= arguments.size() || arguments[k + 1].empty()) {
            error = name + " needs a value";
            return false;
        }
        const std::string &value = arguments[k + 1];
        bool understood = true;
        // Each call carries the option's own limits: --reps needs at least 1, while the counts of
        // opens also accept 0.
        if (name == "--sizes")
            understood = parseList(value, 2, 8192, sizes);
        else if (name == "--reps")
            understood = parseInt(value, 1, 1000, reps);
        else if (name == "--dseps")
            understood = parseList(value, 1, 1000, dSeps);
        else if (name == "--data")
            dataFolder = value;
        else if (name == "--open-sizes")
            understood = parseList(value, 2, 16384, openSizes);
        else if (name == "--playback-sizes")
            understood = parseList(value, 2, 8192, playbackSizes);
        else if (name == "--grib")
            understood = parseInt(value, 0, 1000, gribOpens);
        else if (name == "--netcdf")
            understood = parseInt(value, 0, 1000, netcdfOpens);
        else if (name == "--cfd")
            understood = parseInt(value, 0, 1000, cfdOpens);
        else if (name == "--many-variables")
            understood = parseInt(value, 0, 1000, manyVariableOpens);
        else
            dumpLinesFile = value;
        if (!understood) {
            error = "cannot use '" + value + "' for " + name;
            return false;
        }
    }
    return true;
}

// The limits and names in this text are written out by hand, so a change to them in parse has to
// be repeated here.
std::string BenchOptions::usage()
{
    return "Usage: ondrevo_bench [--sizes 256,512,1024,2048] [--reps 5] [--dseps 5,10]\n"
           "                     [--data FOLDER] [--dump-lines FILE] [--open-sizes 4096,8192,16384]\n"
           "                     [--netcdf N] [--grib N] [--cfd N] [--playback-sizes 4096]\n"
           "  --sizes       grid nodes per side of the generated fields (2 to 8192)\n"
           "  --reps        timed runs of every figure; the table shows their median\n"
           "  --dseps       separating distances (texels) of the evenly spaced placement\n"
           "  --data        folder for the generated fields (kept); default a temporary folder\n"
           "  --open-sizes  also measure opening fields of these sizes (one scalar channel): the\n"
           "                viewer's time to the picture and peak memory, and the phases (to 8192)\n"
           "  --netcdf      also open a 1440 x 721 x 24-timestep NetCDF field and the same field\n"
           "                as .gri N times each in the window, and play both through\n"
           "  --grib        also open a global 0.25 degree GRIB 2 forecast (20 parameters x 24 steps)\n"
           "                N times in the window against ecCodes decoding what it shows, and play it\n"
           "  --cfd         also open a 1,000,000-cell .vtu N times in the window against VTK's own\n"
           "                read and the resampling plan, and play a 200,000-cell OpenFOAM case\n"
           "  --playback-sizes  also measure only the timestep playback of fields of these sizes\n"
           "  --many-variables  also open a 1440 x 721 x 24 NetCDF file of 60 variables and the same\n"
           "                file of u and v only N times each in the window: time to the picture, peak memory\n"
           "  --dump-lines  write the evenly spaced lines of the last size at the first DSep:\n"
           "                a line \"# W H time_ms\", then one point \"x y\" (texels) per line,\n"
           "                a blank line between streamlines\n";
}
