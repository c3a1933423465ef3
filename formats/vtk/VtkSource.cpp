/*
 * Turns a result on disk into one data set per timestep, in two stages. open() fills times and
 * names and, for the kinds VTK reads through a reader object, leaves a configured reader in
 * pipeline. read() then either starts a fresh reader for each file or moves the shared pipeline to
 * the wanted time under a mutex. Both ways end in merged(), which detaches the result from the
 * reader. Errors are gathered through VtkMessages: it is cleared before a VTK step and asked for
 * its first error afterwards.
 */
#include "formats/vtk/VtkSource.h"

#include "formats/vtk/VtkMessages.h"

#include <vtkAlgorithm.h>
#include <vtkAppendFilter.h>
#include <vtkCGNSReader.h>
#include <vtkCompositeDataIterator.h>
#include <vtkCompositeDataSet.h>
#include <vtkDataObject.h>
#include <vtkDataSet.h>
#include <vtkDataSetReader.h>
#include <vtkDummyController.h>
#include <vtkFLUENTReader.h>
#include <vtkGenericEnSightReader.h>
#include <vtkInformation.h>
#include <vtkOpenFOAMReader.h>
#include <vtkPOpenFOAMReader.h>
#include <vtkStreamingDemandDrivenPipeline.h>
#include <vtkUnstructuredGrid.h>
#include <vtkXMLGenericDataObjectReader.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The extension keeps its dot, so "Mesh.VTK" gives ".vtk"; a name without an extension gives an
// empty string.
std::string lowerExtension(const std::string &path)
{
    std::string extension = fs::path(path).extension().string();
    // tolower is undefined for negative values, so a char above 127 has to pass through unsigned
    // char first.
    for (char &c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The classic locale keeps the decimal point a point whatever the global locale is. The stream's
// default precision rounds to six significant digits: 0.1234567 becomes 0.123457.
std::string timeText(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// The first bytes of a file (up to count).
std::string firstBytes(const std::string &path, std::size_t count)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    // A file shorter than count sets the stream's fail state but still delivers its bytes, so the
    // length comes from gcount. A file that cannot be opened gives an empty string.
    in.read(&bytes[0], std::streamsize(count));
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

// A name counts when strtod consumes all of it: "0.5" and "1e-05" pass, while "constant" and
// "0.orig" leave characters over and fail.
bool isTimeFolderName(const std::string &name)
{
    // On an empty name strtod would stop at the terminating zero at once, and the test below would
    // take that for a number.
    if (name.empty())
        return false;
    char *end = nullptr;
    std::strtod(name.c_str(), &end);
    return end && *end == '\0';
}

// Time folders directly inside folder, "0" left out when skipZero.
int timeFolders(const fs::path &folder, bool skipZero)
{
    int count = 0;
    std::error_code error;
    // With an error code, a folder that is missing or cannot be opened gives an empty range, so
    // the count is 0 instead of an exception.
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // Zero is compared as a value, not as text, so "0.0" is left out just like "0".
        if (entry.is_directory(error) && isTimeFolderName(name) && !(skipZero && std::strtod(name.c_str(), nullptr) == 0.0))
            ++count;
    }
    return count;
}

} // namespace

VtkSource::VtkSource()
{
    VtkMessages::install();
}

VtkSource::~VtkSource() = default;

// The result is a new object even when the input is a plain data set, so it does not change when
// the reader that owns the input is updated or destroyed. The copy is shallow: the arrays
// themselves are shared, not duplicated.
vtkSmartPointer<vtkDataSet> VtkSource::merged(vtkDataObject *object)
{
    if (!object)
        return nullptr;
    if (vtkDataSet *set = vtkDataSet::SafeDownCast(object)) {
        vtkSmartPointer<vtkDataSet> copy;
        // NewInstance hands over a reference the caller owns. TakeReference adopts it; a plain
        // assignment would add a second one and leak the object.
        copy.TakeReference(set->NewInstance());
        copy->ShallowCopy(set);
        return copy;
    }
    vtkCompositeDataSet *composite = vtkCompositeDataSet::SafeDownCast(object);
    if (!composite)
        return nullptr;
    std::vector<vtkDataSet *> blocks;
    vtkSmartPointer<vtkCompositeDataIterator> it;
    it.TakeReference(composite->NewIterator());
    for (it->InitTraversal(); !it->IsDoneWithTraversal(); it->GoToNextItem()) {
        vtkDataSet *block = vtkDataSet::SafeDownCast(it->GetCurrentDataObject());
        // Blocks that are not data sets, and blocks without points, take no part in the merge. An
        // empty block would otherwise have a say in which arrays survive.
        if (block && block->GetNumberOfPoints() > 0)
            blocks.push_back(block);
    }
    if (blocks.empty())
        return nullptr;
    // A single block goes back through the copy above and keeps its own type, such as a structured
    // grid; the append filter would make it an unstructured grid.
    if (blocks.size() == 1)
        return merged(blocks.front());
    // The arrays every block holds survive the merge.
    vtkSmartPointer<vtkAppendFilter> append = vtkSmartPointer<vtkAppendFilter>::New();
    for (vtkDataSet *block : blocks)
        append->AddInputData(block);
    append->Update();
    // The smart pointer takes its own reference, so the output outlives the filter, which is
    // destroyed on return.
    return vtkSmartPointer<vtkDataSet>(append->GetOutput());
}

vtkSmartPointer<vtkDataSet> VtkSource::readFile(const std::string &path, std::string &problem)
{
    VtkMessages::clear();
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        problem = "'" + path + "' is not a file that can be read";
        return nullptr;
    }
    const std::string head = firstBytes(path, 256);
    vtkSmartPointer<vtkDataSet> result;
    // The content decides before the extension does. A file starting with these 14 characters is
    // legacy whatever its name. A ".vtk" file without the signature is still tried as legacy
    // unless a '<' in its first 256 bytes suggests XML.
    if (head.compare(0, 14, "# vtk DataFile") == 0 || (lowerExtension(path) == ".vtk" && head.find('<') == std::string::npos)) {
        vtkSmartPointer<vtkDataSetReader> reader = vtkSmartPointer<vtkDataSetReader>::New();
        reader->SetFileName(path.c_str());
        // The legacy reader by default loads only one array of each kind; these switches make it
        // keep all of them.
        reader->ReadAllScalarsOn();
        reader->ReadAllVectorsOn();
        reader->ReadAllNormalsOn();
        reader->ReadAllTensorsOn();
        reader->ReadAllFieldsOn();
        reader->ReadAllColorScalarsOn();
        reader->Update();
        result = merged(reader->GetOutput());
    } else {
        vtkSmartPointer<vtkXMLGenericDataObjectReader> reader = vtkSmartPointer<vtkXMLGenericDataObjectReader>::New();
        reader->SetFileName(path.c_str());
        reader->Update();
        result = merged(reader->GetOutputDataObject(0));
    }
    const std::string vtkError = VtkMessages::firstError();
    // A reported error rejects the file even if some data came out, so a partly read mesh is never
    // returned. VTK's own message takes precedence over the missing points.
    if (!vtkError.empty() || !result || result->GetNumberOfPoints() == 0) {
        problem = !vtkError.empty() ? "VTK cannot read it (" + vtkError + ")" : std::string("it holds no points");
        return nullptr;
    }
    return result;
}

bool VtkSource::open(const std::string &path, Kind kind, std::string &problem)
{
    // The members are set first because openFoamCase() and openPipeline() work from them, not from
    // parameters. The lists are cleared because the steps below append to them.
    this->path = path;
    this->kind = kind;
    times.clear();
    names.clear();
    timed = false;
    units.clear();
    switch (kind) {
    // Nothing is read here: a missing or damaged file shows up only in read().
    case Kind::VtkFile:
        times.push_back(0.0);
        names.push_back(path);
        return true;
    case Kind::Collection:
        if (!collection.read(path)) {
            problem = collection.problem();
            return false;
        }
        timed = collection.hasTimes();
        // A timestep made of several files is named after its first one, so each step must list at
        // least one file.
        for (const PvdCollection::Timestep &step : collection.timesteps()) {
            times.push_back(step.time);
            names.push_back(step.files.front());
        }
        return true;
    // openFoamCase() has to come first, as it creates the reader that openPipeline() then queries.
    case Kind::OpenFoam:
        if (!openFoamCase(problem))
            return false;
        return openPipeline(problem);
    case Kind::Fluent: {
        vtkSmartPointer<vtkFLUENTReader> reader = vtkSmartPointer<vtkFLUENTReader>::New();
        reader->SetFileName(path.c_str());
        pipeline = reader;
        return openPipeline(problem);
    }
    case Kind::EnSight: {
        vtkSmartPointer<vtkGenericEnSightReader> reader = vtkSmartPointer<vtkGenericEnSightReader>::New();
        reader->SetCaseFileName(path.c_str());
        reader->ReadAllVariablesOn();
        pipeline = reader;
        return openPipeline(problem);
    }
    case Kind::Cgns: {
        vtkSmartPointer<vtkCGNSReader> reader = vtkSmartPointer<vtkCGNSReader>::New();
        reader->SetFileName(path.c_str());
        pipeline = reader;
        VtkMessages::clear();
        // The array names are known only after the file's metadata has been read, so enabling them
        // all before this call would select nothing.
        reader->UpdateInformation();
        reader->EnableAllPointArrays();
        reader->EnableAllCellArrays();
        return openPipeline(problem);
    }
    }
    return false;
}

bool VtkSource::openFoamCase(std::string &problem)
{
    std::error_code error;
    // Three kinds of path lead to the same case folder: "run" itself, "run/system/controlDict" two
    // levels up, and "run/case.foam" one level up. For a folder, the controlDict inside it becomes
    // the file given to the reader.
    fs::path file(path);
    fs::path folder;
    if (fs::is_directory(file, error)) {
        folder = file;
        file = folder / "system" / "controlDict";
    } else if (file.filename() == "controlDict") {
        folder = file.parent_path().parent_path();
    } else {
        folder = file.parent_path();
    }
    // A bare "case.foam" has an empty parent path, which stands for the current folder.
    if (folder.empty())
        folder = ".";
    if (!fs::is_regular_file(folder / "system" / "controlDict", error)) {
        problem = "its case folder '" + folder.string() + "' has no system/controlDict";
        return false;
    }
    // A decomposed case: the processor folders hold the mesh or the only time folders.
    const bool processors = fs::is_directory(folder / "processor0", error);
    // Time 0 is left out of both counts because it holds only initial conditions. A case with its
    // own mesh, a folder "0" and times only in processor0 is decomposed; once the case folder also
    // holds "100", it is read from there. If processor0 has nothing beyond 0, the case is not
    // treated as decomposed.
    const bool decomposed = processors
        && (!fs::is_directory(folder / "constant" / "polyMesh", error) || timeFolders(folder, true) == 0)
        && timeFolders(folder / "processor0", true) > 0;
    vtkSmartPointer<vtkOpenFOAMReader> reader;
    if (decomposed) {
        vtkSmartPointer<vtkPOpenFOAMReader> parallel = vtkSmartPointer<vtkPOpenFOAMReader>::New();
        // One process reads every processor folder; the reader needs a controller to say so.
        vtkSmartPointer<vtkDummyController> controller = vtkSmartPointer<vtkDummyController>::New();
        parallel->SetController(controller);
        parallel->SetCaseType(vtkPOpenFOAMReader::DECOMPOSED_CASE);
        reader = parallel;
        std::cout << "- OpenFOAM case decomposed into processor folders." << std::endl;
    } else {
        reader = vtkSmartPointer<vtkOpenFOAMReader>::New();
    }
    reader->SetFileName(file.string().c_str());
    // Cell values stay cell values; every polyhedron stays one cell; the
    // initial conditions in 0 are a timestep too.
    reader->CreateCellToPointOff();
    reader->DecomposePolyhedraOff();
    reader->SkipZeroTimeOff();
    reader->ReadZonesOff();
    pipeline = reader;
    units = "s";
    return true;
}

// Expects pipeline to hold a reader with its file name set. It reads only metadata here; the mesh
// and values wait for read().
bool VtkSource::openPipeline(std::string &problem)
{
    VtkMessages::clear();
    pipeline->UpdateInformation();
    vtkInformation *information = pipeline->GetOutputInformation(0);
    // The patch and array lists are filled by UpdateInformation, so the selection must follow it.
    if (vtkOpenFOAMReader *foam = vtkOpenFOAMReader::SafeDownCast(pipeline)) {
        // Only the cells of the domain: no boundary patches, no particle clouds.
        foam->DisableAllPatchArrays();
        foam->SetPatchArrayStatus("internalMesh", 1);
        foam->DisableAllLagrangianArrays();
        foam->EnableAllCellArrays();
    }
    const std::string vtkError = VtkMessages::firstError();
    if (!vtkError.empty()) {
        problem = "VTK cannot read it (" + vtkError + ")";
        return false;
    }
    if (information && information->Has(vtkStreamingDemandDrivenPipeline::TIME_STEPS())) {
        const int count = information->Length(vtkStreamingDemandDrivenPipeline::TIME_STEPS());
        const double *values = information->Get(vtkStreamingDemandDrivenPipeline::TIME_STEPS());
        for (int k = 0; k < count; ++k)
            times.push_back(values[k]);
        // A list of times that is present but empty leaves the result untimed.
        timed = count > 0;
    }
    // A steady result still counts as one timestep, so after a successful open read(0) is a valid
    // request.
    if (times.empty())
        times.push_back(0.0);
    const fs::path folder = kind == Kind::OpenFoam ? fs::path(path).parent_path() : fs::path();
    for (std::size_t k = 0; k < times.size(); ++k)
        names.push_back(kind == Kind::OpenFoam && timed ? path + " (time " + timeText(times[k]) + ")"
                        : timed ? path + " (time " + timeText(times[k]) + ")" : path);
    return true;
}

// An index out of range gives the path alone, so a message can be built for a timestep that does
// not exist.
std::string VtkSource::timestepName(int timestep) const
{
    return timestep >= 0 && timestep < int(names.size()) ? names[std::size_t(timestep)] : path;
}

vtkSmartPointer<vtkDataSet> VtkSource::read(int timestep, std::string &problem) const
{
    if (timestep < 0 || timestep >= timestepCount()) {
        problem = "there is no timestep " + std::to_string(timestep);
        return nullptr;
    }
    if (kind == Kind::VtkFile)
        return readFile(path, problem);
    // No lock is taken for files: each readFile() call works with a reader of its own.
    if (kind == Kind::Collection) {
        const PvdCollection::Timestep &step = collection.timesteps()[std::size_t(timestep)];
        if (step.files.size() == 1)
            return readFile(step.files.front(), problem);
        vtkSmartPointer<vtkAppendFilter> append = vtkSmartPointer<vtkAppendFilter>::New();
        std::vector<vtkSmartPointer<vtkDataSet>> parts;
        for (const std::string &file : step.files) {
            vtkSmartPointer<vtkDataSet> part = readFile(file, problem);
            // One unreadable piece fails the whole timestep, with the problem readFile() wrote, so
            // a mesh with a missing part is not returned.
            if (!part)
                return nullptr;
            parts.push_back(part);
            append->AddInputData(part);
        }
        append->Update();
        return vtkSmartPointer<vtkDataSet>(append->GetOutput());
    }
    // Held until return, so the merged copy is taken before another thread can move the shared
    // reader to a different time.
    std::lock_guard<std::mutex> lock(reading);
    VtkMessages::clear();
    // An untimed result has only the placeholder time 0.0, which is not passed to the reader as a
    // request.
    if (timed)
        pipeline->UpdateTimeStep(times[std::size_t(timestep)]);
    else
        pipeline->Update();
    vtkSmartPointer<vtkDataSet> result = merged(pipeline->GetOutputDataObject(0));
    const std::string vtkError = VtkMessages::firstError();
    if (!vtkError.empty() || !result || result->GetNumberOfPoints() == 0) {
        problem = !vtkError.empty() ? "VTK cannot read it (" + vtkError + ")" : std::string("it holds no points");
        return nullptr;
    }
    return result;
}
