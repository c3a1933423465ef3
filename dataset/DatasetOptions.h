#pragma once

#include <string>

// Choices a user makes about how a file becomes a dataset, for formats that
// leave them open: the variables that hold the velocity, and the index along
// a further dimension (depth, height, ensemble member) to show, and a file
// holding the grid when the data file leaves it out.
struct DatasetOptions
{
    std::string velocityU;          // both empty: the reader picks the pair
    std::string velocityV;
    int level = 0;
    std::string gridPath;           // a file holding the grid the data file's fields lie on; empty: none
    bool noVelocity = false;        // the user chose none: no velocity, even where the file holds a pair
};
