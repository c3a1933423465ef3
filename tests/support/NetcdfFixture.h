#pragma once

#include <QString>

// Writes a NetCDF file from CDL text with ncgen (netcdf-bin): kind "nc3"
// (classic), "nc6" (64-bit offset) or "nc4" (netCDF-4). Returns the path of
// the file written as folder/name.nc, or an empty string when ncgen failed
// (its complaint goes to standard error).
QString writeNetcdf(const QString &folder, const QString &name, const QString &cdl,
                    const QString &kind = QStringLiteral("nc3"));
