#pragma once

#include <QColor>
#include <QString>
#include <QVector>

// The published colour tables at a dozen of their 256 entries, 8-bit, read
// from Debian's python3-matplotlib 3.6.3 (colormaps[name](k / 255)): the
// yardstick for the colour-map presets, independent of the control points
// the program stores.
struct PublishedSample
{
    int entry;   // k: the table's value k / 255
    int red, green, blue;
};

inline QVector<PublishedSample> publishedSamples(const QString &name)
{
    if (name == QLatin1String("viridis"))
        return {{0, 68, 1, 84}, {23, 72, 33, 115}, {46, 67, 62, 133}, {70, 56, 89, 140}, {93, 45, 112, 142},
                {116, 37, 133, 142}, {139, 30, 155, 138}, {162, 42, 176, 127}, {185, 80, 196, 106},
                {209, 134, 213, 73}, {232, 194, 223, 35}, {255, 253, 231, 37}};
    if (name == QLatin1String("magma"))
        return {{0, 0, 0, 4}, {23, 18, 13, 49}, {46, 51, 16, 103}, {70, 90, 22, 126}, {93, 126, 36, 130},
                {116, 163, 48, 126}, {139, 200, 62, 115}, {162, 233, 84, 98}, {185, 249, 123, 93},
                {209, 254, 169, 115}, {232, 254, 211, 149}, {255, 252, 253, 191}};
    if (name == QLatin1String("cividis"))
        return {{0, 0, 34, 78}, {23, 1, 50, 113}, {46, 47, 66, 109}, {70, 73, 83, 108}, {93, 94, 99, 111},
                {116, 114, 115, 116}, {139, 135, 132, 120}, {162, 157, 149, 118}, {185, 181, 168, 111},
                {209, 206, 188, 99}, {232, 231, 209, 80}, {255, 254, 232, 56}};
    if (name == QLatin1String("coolwarm"))
        return {{0, 59, 76, 192}, {23, 86, 115, 224}, {46, 117, 151, 246}, {70, 150, 183, 255},
                {93, 181, 205, 250}, {116, 209, 218, 233}, {139, 232, 214, 204}, {162, 245, 193, 169},
                {185, 246, 163, 133}, {209, 234, 123, 96}, {232, 212, 78, 65}, {255, 180, 4, 38}};
    if (name == QLatin1String("gray"))
        return {{0, 0, 0, 0}, {23, 23, 23, 23}, {46, 46, 46, 46}, {70, 70, 70, 70}, {93, 93, 93, 93},
                {116, 116, 116, 116}, {139, 139, 139, 139}, {162, 162, 162, 162}, {185, 185, 185, 185},
                {209, 209, 209, 209}, {232, 232, 232, 232}, {255, 255, 255, 255}};
    if (name == QLatin1String("turbo"))
        return {{0, 48, 18, 59}, {23, 68, 84, 195}, {46, 68, 143, 254}, {70, 31, 201, 221}, {93, 42, 239, 161},
                {116, 125, 255, 86}, {139, 193, 243, 52}, {162, 241, 203, 58}, {185, 254, 147, 42},
                {209, 234, 78, 13}, {232, 190, 33, 2}, {255, 122, 4, 3}};
    return {};
}

// The published colour at entry k of the map, or of the reversed map
// (entry 255 - k of the map); the dozen entries are symmetric, so every
// sample has its mirror.
inline QColor publishedColour(const QString &name, bool reversed, int entry)
{
    const int wanted = reversed ? 255 - entry : entry;
    for (const PublishedSample &sample : publishedSamples(name))
        if (sample.entry == wanted)
            return QColor(sample.red, sample.green, sample.blue);
    return QColor();
}
