/*
 * Picks a reader by the recognised format and hands it to Dataset::open, after refusing a dataset
 * that already has channels or options the format has no use for; both refusals come before a
 * reader is made.
 */
#include "reader/DatasetLoader.h"

#include "dataset/Dataset.h"
#include "formats/FormatRegistry.h"
#include "formats/gri/GridFileReader.h"
#include "reader/ProcessReader.h"

#include <iostream>

std::shared_ptr<DatasetReader> DatasetLoader::readerFor(const std::string &path, bool swap,
                                                       const DatasetOptions &options)
{
    const FormatRegistry::Format format = FormatRegistry::recognise(path);
    // Each branch leaves one argument unused: swap has no effect on a library format, and options
    // have none on a grid file.
    if (FormatRegistry::readThroughLibrary(format))
        return std::make_shared<ProcessReader>(format, path, options);
    return std::make_shared<GridFileReader>(path, swap);
}

bool DatasetLoader::load(Dataset &dataset, const std::string &path, bool swap, const DatasetOptions &options)
{
    if (dataset.hasChannels()) {
        std::cerr << "+ A dataset is loaded only once; load '" << path << "' into a new one." << std::endl
                  << std::endl;
        return false;
    }
    const FormatRegistry::Format format = FormatRegistry::recognise(path);
    const std::string inapplicable = FormatRegistry::inapplicableOptions(format, options);
    if (!inapplicable.empty()) {
        // A text holding " and " is taken to name several options and gets the plural verb.
        const bool several = inapplicable.find(" and ") != std::string::npos;
        std::cerr << "+ " << inapplicable << (several ? " do" : " does") << " not apply to the "
                  << FormatRegistry::title(format) << " file '" << path << "'." << std::endl << std::endl;
        return false;
    }
    return dataset.open(readerFor(path, swap, options));
}
