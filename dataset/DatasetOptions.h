#pragma once

#include <string>

// Choices a user makes about how a file becomes a dataset, for formats that
// leave them open: the variables that hold the velocity, and the index along
// a further dimension (depth, height, ensemble member) to show.
struct DatasetOptions
{
    std::string velocityU;          // both empty: the reader picks the pair
    std::string velocityV;
    int level = 0;
    bool noVelocity = false;        // the user chose none: no velocity, even where the file holds a pair
};
