/*
 * Builds the bytes of a grid file and its data files in memory, then writes them out. The
 * factories fill in sizes, coordinates and a zero-velocity record; callers may replace the record
 * before writing. write() produces the grid and timestep 0, while writeTimestep() adds further
 * data files from whatever record is set at that moment.
 */
#include "DatasetFiles.h"

#include <QFile>
#include <cstdio>
#include <cstring>
#include <utility>

DatasetFiles DatasetFiles::uniform(int dimX, int dimY, float spacing)
{
    DatasetFiles files;
    files.dimX = dimX;
    files.dimY = dimY;
    for (int i = 0; i < dimX; ++i)
        files.xs.push_back(i * spacing);
    for (int j = 0; j < dimY; ++j)
        files.ys.push_back(j * spacing);
    files.record = [](int, int) { return std::vector<float>{0.0f, 0.0f, 0.0f}; };
    return files;
}

DatasetFiles DatasetFiles::rectilinear(std::vector<float> xs, std::vector<float> ys, bool yFastest)
{
    DatasetFiles files;
    files.dimX = static_cast<int>(xs.size());
    files.dimY = static_cast<int>(ys.size());
    files.xs = std::move(xs);
    files.ys = std::move(ys);
    files.yFastest = yFastest;
    files.record = [](int, int) { return std::vector<float>{0.0f, 0.0f, 0.0f}; };
    return files;
}

std::string DatasetFiles::header() const
{
    char text[64];
    std::snprintf(text, sizeof text, "SN4DB %d %d 1 %d %d 0.5", dimX, dimY, scalarChannels, timesteps);
    std::string header(text);
    // Pads with blanks or cuts to 40 bytes: six by five nodes, two scalar channels and four
    // timesteps give "SN4DB 6 5 1 2 4 0.5" and 21 blanks.
    header.resize(40, ' ');
    return header;
}

static void appendFloat(std::string &bytes, float value)
{
    char raw[4];
    std::memcpy(raw, &value, 4);
    bytes.append(raw, 4);
}

QString DatasetFiles::write(const QString &base, int dropFloats) const
{
    std::string grid = header();
    // Must match the loop order in dataBytes(), so that record n belongs to grid node n.
    const int outer = yFastest ? dimX : dimY;
    const int inner = yFastest ? dimY : dimX;
    for (int a = 0; a < outer; ++a) {
        for (int b = 0; b < inner; ++b) {
            appendFloat(grid, xs[yFastest ? a : b]);
            appendFloat(grid, ys[yFastest ? b : a]);
            appendFloat(grid, 0.0f);
        }
    }
    writeBytes(base + ".gri", grid);
    writeTimestep(base, 0, dropFloats);
    return base + ".gri";
}

std::string DatasetFiles::dataBytes(int dropFloats) const
{
    std::string data;
    const int outer = yFastest ? dimX : dimY;
    const int inner = yFastest ? dimY : dimX;
    for (int a = 0; a < outer; ++a) {
        for (int b = 0; b < inner; ++b) {
            std::vector<float> values = record(yFastest ? a : b, yFastest ? b : a);
            // A record shorter than the channel count is filled up with zeros, a longer one is
            // cut.
            values.resize(3 + scalarChannels, 0.0f);
            for (float v : values)
                appendFloat(data, v);
        }
    }
    // Four bytes per float; dropFloats may not exceed the number of floats in the file.
    data.resize(data.size() - 4 * static_cast<size_t>(dropFloats));
    return data;
}

void DatasetFiles::writeTimestep(const QString &base, int timestep, int dropFloats) const
{
    writeBytes(base + QString::asprintf(".%05d.dat", timestep), dataBytes(dropFloats));
}

bool writeBytes(const QString &path, const std::string &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}
