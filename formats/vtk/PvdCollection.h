#pragma once

#include <string>
#include <vector>

// A ParaView collection (".pvd"): an XML list of data files, each with the
// time it holds. Files of one time (the parts of a partitioned result) form
// one timestep; timesteps come in the order of their times.
class PvdCollection
{
public:
    struct Timestep
    {
        double time = 0.0;
        std::vector<std::string> files;     // paths as the collection names them, made relative to its folder
    };

    // False, with problem() saying why, when the file is no collection or lists no data file.
    bool read(const std::string &path);
    const std::vector<Timestep> &timesteps() const { return steps; }
    // Some file gave its time: the times mean something.
    bool hasTimes() const { return timed; }
    const std::string &problem() const { return why; }

    // The first bytes of a file name a collection ("<VTKFile type="Collection"").
    static bool isCollection(const std::string &firstBytes);

private:
    std::vector<Timestep> steps;
    bool timed = false;
    std::string why;
};
