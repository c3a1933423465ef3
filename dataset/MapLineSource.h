#pragma once

#include "dataset/MapLines.h"

#include <string>

// Where coastlines and national borders come from, at one of the five
// detail levels of the shoreline database: crude (about 25 km), low (5 km),
// intermediate (1 km), high (0.2 km) and full (40 m). The view asks for the
// lines it draws; the program answers through the reader process, a test may
// read the files itself.
class MapLineSource
{
public:
    enum class Kind { Coastlines = 0, Borders = 1 };
    enum Detail { Crude = 0, Low = 1, Intermediate = 2, High = 3, Full = 4 };
    static constexpr int detailCount = 5;

    virtual ~MapLineSource() = default;

    // Bit d set: detail d of kind is installed.
    virtual unsigned installedDetails(Kind kind) const = 0;
    // The lines of one kind and detail; false with the reason when they
    // cannot be had.
    virtual bool load(Kind kind, Detail detail, MapLines &lines, std::string &error) const = 0;

    // The smallest feature each detail keeps, in kilometres.
    static double detailKilometres(Detail detail)
    {
        static const double kilometres[detailCount] = {25.0, 5.0, 1.0, 0.2, 0.04};
        return kilometres[detail];
    }
};
