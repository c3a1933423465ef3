/*
 * Turns a list of polylines into a text file in one pass, and counts it as written only once the
 * stream has closed without an error.
 */
#include "bench/LineDump.h"

#include <cstdio>
#include <iostream>

bool LineDump::write(const std::string &path, const QList<QVector<QPointF>> &lines,
                     int width, int height, double millis)
{
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        std::cerr << "+ Cannot write the lines to '" << path << "'." << std::endl;
        return false;
    }
    std::fprintf(file, "# %d %d %.3f\n", width, height, millis);
    bool first = true;
    for (const QVector<QPointF> &line : lines) {
        if (line.isEmpty())
            continue;
        // The separator goes in front of a line, so skipped empty lines leave neither doubled nor
        // trailing blank lines.
        if (!first)
            std::fputc('\n', file);
        first = false;
        // Seventeen digits keep every double exactly.
        for (const QPointF &p : line)
            std::fprintf(file, "%.17g %.17g\n", p.x(), p.y());
    }
    // Read before fclose ends the stream; fclose can still fail while flushing buffered text.
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written) {
        std::cerr << "+ Cannot write the lines to '" << path << "'." << std::endl;
        return false;
    }
    return true;
}
