/*
 * Turns a drop's URLs into one path to open, checking count, then locality, then suffix; the first
 * check to fail writes the reason and returns an empty string.
 */
#include "app/DatasetDrop.h"

#include <QFileInfo>
#include <QStringList>

bool DatasetDrop::isDatasetName(const QString &path)
{
    // Only what follows the last dot counts: run.v2.NC gives nc and passes, field.nc.gz gives gz
    // and is refused.
    const QString suffix = QFileInfo(path).suffix().toLower();
    static const QStringList known{"gri", "nc", "grib", "grb", "grb2", "grib2", "grib1"};
    return known.contains(suffix);
}

QString DatasetDrop::datasetFile(const QList<QUrl> &urls, QString *reason)
{
    // Has to come before first(), which needs a non-empty list.
    if (urls.isEmpty()) {
        *reason = QStringLiteral("Nothing opened: the drop carries no file.");
        return QString();
    }
    if (urls.size() > 1) {
        *reason = QStringLiteral("Nothing opened: %1 files were dropped; drop one dataset file (.gri, .nc or .grib).")
                      .arg(urls.size());
        return QString();
    }
    const QUrl &url = urls.first();
    if (!url.isLocalFile()) {
        *reason = QStringLiteral("Nothing opened: %1 is not a local file.").arg(url.toDisplayString());
        return QString();
    }
    const QString path = url.toLocalFile();
    if (!isDatasetName(path)) {
        *reason = QStringLiteral("Nothing opened: %1 is not a dataset file (.gri, .nc or .grib).").arg(path);
        return QString();
    }
    return path;
}
