/*
 * Builds small GRIB messages with known values for the tests and writes them to disk. regularField
 * works out the node coordinates, describes the grid in the message's keys and has inScanningOrder
 * lay out the values by the same scanning flags, so that keys and values agree. The writer it
 * returns can take further keys before writeFields appends it to a file.
 */
#include "GribFixtures.h"

#include <iostream>

std::vector<double> inScanningOrder(const std::vector<double> &lons, const std::vector<double> &lats,
                                    const GribScanning &scanning, const std::function<double(double, double)> &f)
{
    const long ni = static_cast<long>(lons.size());
    const long nj = static_cast<long>(lats.size());
    // lons run west to east, lats south to north; the message's order is the scanning's.
    std::vector<double> values;
    const long outer = scanning.jConsecutive ? ni : nj;
    const long inner = scanning.jConsecutive ? nj : ni;
    for (long a = 0; a < outer; ++a) {
        for (long b = 0; b < inner; ++b) {
            long i = scanning.jConsecutive ? a : b;
            long j = scanning.jConsecutive ? b : a;
            // The turn comes before the mirroring below, so it is relative to the line's usual
            // direction: with ni = 3, row a = 1 visits i = 2, 1, 0, and with iNegative as well its
            // columns become 0, 1, 2.
            if (scanning.alternate && a % 2 == 1) {
                if (scanning.jConsecutive)
                    j = nj - 1 - j;
                else
                    i = ni - 1 - i;
            }
            const long column = scanning.iNegative ? ni - 1 - i : i;
            const long row = scanning.jPositive ? j : nj - 1 - j;
            values.push_back(f(lons[static_cast<std::size_t>(column)], lats[static_cast<std::size_t>(row)]));
        }
    }
    return values;
}

GribWriter regularField(int edition, int ni, int nj, double west, double south, double dx, double dy,
                        const GribScanning &scanning, const std::function<double(double, double)> &f)
{
    std::vector<double> lons;
    std::vector<double> lats;
    for (int i = 0; i < ni; ++i)
        lons.push_back(west + dx * i);
    for (int j = 0; j < nj; ++j)
        lats.push_back(south + dy * j);
    // Needs ni and nj of at least 1, as back() on an empty vector is undefined.
    const double east = lons.back();
    const double north = lats.back();
    GribWriter writer(edition == 1 ? "regular_ll_pl_grib1" : "regular_ll_pl_grib2");
    writer.set("Ni", ni).set("Nj", nj)
        .set("iScansNegatively", scanning.iNegative ? 1 : 0)
        .set("jScansPositively", scanning.jPositive ? 1 : 0)
        .set("jPointsAreConsecutive", scanning.jConsecutive ? 1 : 0);
    // The flag is written for edition 2 only, so alternate scanning belongs with edition 2.
    if (edition == 2)
        writer.set("alternativeRowScanning", scanning.alternate ? 1 : 0);
    // First and last follow the message's order: 4 rows from 40 N in steps of 3 start at 49 N
    // unless jPositive is set.
    writer.set("latitudeOfFirstGridPointInDegrees", scanning.jPositive ? south : north)
        .set("latitudeOfLastGridPointInDegrees", scanning.jPositive ? north : south)
        .set("longitudeOfFirstGridPointInDegrees", scanning.iNegative ? east : west)
        .set("longitudeOfLastGridPointInDegrees", scanning.iNegative ? west : east)
        .set("iDirectionIncrementInDegrees", dx)
        .set("jDirectionIncrementInDegrees", dy);
    writer.setValues(inScanningOrder(lons, lats, scanning, f));
    return writer;
}

bool writeFields(const std::string &path, const std::vector<GribWriter> &fields)
{
    // Fields go after whatever path already holds, and those before a refused one stay there.
    for (const GribWriter &field : fields) {
        std::string error;
        if (!field.append(path, error)) {
            std::cerr << "GRIB fixture " << path << ": " << error << std::endl;
            return false;
        }
    }
    return true;
}
