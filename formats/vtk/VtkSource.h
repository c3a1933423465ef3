#pragma once

#include "formats/vtk/PvdCollection.h"

#include <vtkSmartPointer.h>

#include <mutex>
#include <string>
#include <vector>

class vtkAlgorithm;
class vtkDataObject;
class vtkDataSet;

// Where the meshes and arrays of a CFD result come from, timestep by
// timestep: a VTK file (XML or legacy), a .pvd series of them, or a result
// VTK reads through a reader that knows its timesteps (OpenFOAM case,
// Fluent case, EnSight case, CGNS file). Every timestep comes back as one
// data set: the blocks of a multi-block result are merged.
class VtkSource
{
public:
    enum class Kind { VtkFile, Collection, OpenFoam, Fluent, EnSight, Cgns };

    VtkSource();
    ~VtkSource();
    VtkSource(const VtkSource &) = delete;
    VtkSource &operator=(const VtkSource &) = delete;

    // Opens path as kind; false, with problem saying why, when VTK cannot.
    bool open(const std::string &path, Kind kind, std::string &problem);

    int timestepCount() const { return int(times.size()); }
    // The file gives its timesteps' times (else they are numbered).
    bool hasTimes() const { return timed; }
    double time(int timestep) const { return times[std::size_t(timestep)]; }
    // Units of the times: seconds for OpenFOAM time folders, else none.
    const std::string &timeUnits() const { return units; }
    // What holds a timestep, for messages: its file, its time folder.
    std::string timestepName(int timestep) const;

    // The timestep's data set; null, with problem saying why, when it cannot
    // be read. Safe on several threads (a result read through one reader
    // object is read one timestep at a time).
    vtkSmartPointer<vtkDataSet> read(int timestep, std::string &problem) const;

    // One data set of a data object: itself, or the blocks of a composite
    // merged (null when it holds none).
    static vtkSmartPointer<vtkDataSet> merged(vtkDataObject *object);
    // A VTK file (XML of any type, or legacy) read with a reader of its own.
    static vtkSmartPointer<vtkDataSet> readFile(const std::string &path, std::string &problem);

private:
    bool openPipeline(std::string &problem);
    // The OpenFOAM reader of the case at path (its .foam file, its
    // system/controlDict or its folder), decomposed when only the
    // processor folders hold time folders.
    bool openFoamCase(std::string &problem);

    std::string path;
    Kind kind = Kind::VtkFile;
    PvdCollection collection;
    std::vector<double> times;
    bool timed = false;
    std::string units;
    std::vector<std::string> names;             // timestepName of each timestep
    vtkSmartPointer<vtkAlgorithm> pipeline;     // the reader of a result VTK reads through one
    mutable std::mutex reading;                 // one pipeline update at a time
};
