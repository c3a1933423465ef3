#pragma once

#include <memory>
#include <string>

class Dataset;
class DatasetReader;

// A dataset opened through a reader, with what the opening wrote to the
// console; dataset is null when the opening failed.
struct OpenedDataset
{
    std::unique_ptr<Dataset> dataset;
    std::string out;
    std::string err;
};

OpenedDataset openWith(std::shared_ptr<DatasetReader> reader);
