#pragma once

#include "dataset/MapLines.h"

#include <string>

// Reads one binned GSHHG file (the netCDF files map tools ship: shorelines
// binned_GSHHS_<r>.nc, national borders binned_border_<r>.nc, r one of
// c l i h f) into MapLines.
//
// The files hold a raster of square bins, row 0 the northernmost; each bin
// lists its segments (pieces of a shoreline polygon or a border cut at the
// bin's edges), and each segment its points as two unsigned 16-bit offsets
// from the bin's south-west corner in 1/65535 of the bin size. A shoreline
// segment packs its point count, level and edge crossings into one integer
// (count in bits 9 and up, level in bits 6 to 8); a border file stores count
// and level apiece.
//
// Shorelines keep levels 1 to 4 (sea shore, lake, island in a lake, pond in
// such an island) and leave out level 6, Antarctica's grounding line: the
// ice front, drawn as its shore, is the coast a map reader knows. Borders
// keep level 1, the national ones.
class GshhgFile
{
public:
    enum class Kind { Shorelines, Borders };

    // False, with lines empty and the reason in error ("no such file",
    // "not a binned GSHHG file: ..."), when the file cannot be read.
    static bool read(const std::string &path, Kind kind, MapLines &lines, std::string &error);
};
