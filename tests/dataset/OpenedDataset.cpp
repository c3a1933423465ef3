/*
 * Opens a dataset through the given reader with the console captured, and drops the dataset when
 * the opening fails.
 */
#include "OpenedDataset.h"

#include "ConsoleCapture.h"
#include "dataset/Dataset.h"

OpenedDataset openWith(std::shared_ptr<DatasetReader> reader)
{
    OpenedDataset opened;
    opened.dataset = std::make_unique<Dataset>();
    ConsoleCapture console;
    if (!opened.dataset->open(std::move(reader)))
        opened.dataset.reset();
    opened.out = console.out();
    opened.err = console.err();
    return opened;
}
