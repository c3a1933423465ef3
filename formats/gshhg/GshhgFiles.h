#pragma once

#include "dataset/MapLineSource.h"

#include <string>

// The binned GSHHG files as Debian installs them (gmt-gshhg-low: crude, low
// and intermediate; gmt-gshhg-high: high and full) in /usr/share/gmt-gshhg,
// or in the folder ONDREVO_GSHHG_DIR names. Reads them in the calling
// process: the program's window goes through the reader process instead.
class GshhgFiles : public MapLineSource
{
public:
    // The folder the files are looked for in.
    static std::string folder();
    // The letter the files of a detail are named by: c l i h f.
    static char letter(Detail detail) { return "clihf"[detail]; }
    // binned_GSHHS_<letter>.nc or binned_border_<letter>.nc in folder().
    static std::string path(Kind kind, Detail detail);

    unsigned installedDetails(Kind kind) const override;
    bool load(Kind kind, Detail detail, MapLines &lines, std::string &error) const override;
};
