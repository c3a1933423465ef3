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
    std::string data;
    const int outer = yFastest ? dimX : dimY;
    const int inner = yFastest ? dimY : dimX;
    for (int a = 0; a < outer; ++a) {
        for (int b = 0; b < inner; ++b) {
            const int i = yFastest ? a : b;
            const int j = yFastest ? b : a;
            appendFloat(grid, xs[i]);
            appendFloat(grid, ys[j]);
            appendFloat(grid, 0.0f);
            std::vector<float> values = record(i, j);
            values.resize(3 + scalarChannels, 0.0f);
            for (float v : values)
                appendFloat(data, v);
        }
    }
    data.resize(data.size() - 4 * static_cast<size_t>(dropFloats));
    writeBytes(base + ".gri", grid);
    writeBytes(base + ".00000.dat", data);
    return base + ".gri";
}

bool writeBytes(const QString &path, const std::string &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}
