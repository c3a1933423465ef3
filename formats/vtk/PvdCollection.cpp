/*
 * Reads the XML list of a collection into timesteps sorted by time, with the files of equal times
 * gathered in one step. read replaces the steps and the time flag on each call and sets the
 * problem text only when it returns false; isCollection is a separate, cheap test on raw bytes
 * that needs no XML parsing.
 */
#include "formats/vtk/PvdCollection.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

// Text after the number is ignored, so "0.5s" gives 0.5, while a missing, empty, infinite or NaN
// value is refused. value may be overwritten even on failure.
bool parseNumber(const char *text, double &value)
{
    if (!text)
        return false;
    char *end = nullptr;
    value = std::strtod(text, &end);
    return end != text && std::isfinite(value);
}

} // namespace

bool PvdCollection::isCollection(const std::string &firstBytes)
{
    const std::size_t file = firstBytes.find("<VTKFile");
    if (file == std::string::npos)
        return false;
    const std::size_t end = firstBytes.find('>', file);
    // Only the opening tag is searched, so a "Collection" later in the file does not count. If the
    // bytes end before the tag closes, whatever there is of it is searched.
    const std::string tag = firstBytes.substr(file, end == std::string::npos ? std::string::npos : end - file);
    return tag.find("\"Collection\"") != std::string::npos || tag.find("'Collection'") != std::string::npos;
}

bool PvdCollection::read(const std::string &path)
{
    // Cleared first, so a failed read leaves no timesteps of an earlier one.
    steps.clear();
    timed = false;
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str())) {
        why = std::string("its XML cannot be read (") + document.ErrorDesc() + ")";
        return false;
    }
    const TiXmlElement *root = document.RootElement();
    const TiXmlElement *collection = root && std::string(root->Value()) == "VTKFile"
                                         ? root->FirstChildElement("Collection") : nullptr;
    if (!collection) {
        why = "it holds no <VTKFile type=\"Collection\"> with a <Collection>";
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // Time -> files, in the order the collection lists them.
    std::map<double, std::vector<std::string>> byTime;
    std::vector<std::string> untimed;
    for (const TiXmlElement *entry = collection->FirstChildElement("DataSet"); entry;
         entry = entry->NextSiblingElement("DataSet")) {
        const char *file = entry->Attribute("file");
        if (!file || !*file)
            continue;
        std::filesystem::path name(file);
        if (name.is_relative())
            name = folder / name;
        double time = 0.0;
        // Times group only when their parsed values are equal, as "1" and "1.0" are. Refusing NaN
        // also protects the map, whose ordering it would break.
        if (parseNumber(entry->Attribute("timestep"), time)) {
            timed = true;
            byTime[time].push_back(name.string());
        } else {
            untimed.push_back(name.string());
        }
    }
    // With a at 0, b at 1 and c untimed, the steps are {a, c} and {b, c}. If all three were
    // untimed, they would become steps 0, 1 and 2.
    if (timed) {
        for (auto &step : byTime)
            steps.push_back(Timestep{step.first, step.second});
        // Files without a time belong to every timestep (a fixed part).
        for (Timestep &step : steps)
            step.files.insert(step.files.end(), untimed.begin(), untimed.end());
    } else if (!untimed.empty()) {
        // No times at all: each file is a timestep of its own, in the listed order.
        for (std::size_t k = 0; k < untimed.size(); ++k)
            steps.push_back(Timestep{double(k), {untimed[k]}});
    }
    if (steps.empty()) {
        why = "its collection lists no data file";
        return false;
    }
    return true;
}
