#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// What files dropped on the window open: one local dataset file, a grid file
// (.gri), a NetCDF file (.nc) or a GRIB file (.grib, .grib2, ...), opened as Datei -> Öffnen... would open it.
class DatasetDrop
{
public:
    // The file to open, or empty with the reason nothing opens (a sentence
    // for the console) in *reason.
    static QString datasetFile(const QList<QUrl> &urls, QString *reason);
    // Whether the name ends in a dataset file's suffix (any case).
    static bool isDatasetName(const QString &path);
};
