/*
 * Wraps CDL text in a named netcdf block, saves it beside the target and has the external ncgen
 * tool compile it.
 */
#include "NetcdfFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>

QString writeNetcdf(const QString &folder, const QString &name, const QString &cdl, const QString &kind)
{
    const QString cdlPath = QDir(folder).filePath(name + ".cdl");
    const QString ncPath = QDir(folder).filePath(name + ".nc");
    QFile text(cdlPath);
    if (!text.open(QIODevice::WriteOnly))
        return QString();
    text.write("netcdf " + name.toUtf8() + " {\n" + cdl.toUtf8() + "\n}\n");
    // Closing flushes the text to disk before ncgen opens it.
    text.close();
    // Without this, an earlier run's output could be taken for this one's.
    QFile::remove(ncPath);
    QProcess ncgen;
    ncgen.start(QStringLiteral("ncgen"), {QStringLiteral("-k"), kind, QStringLiteral("-o"), ncPath, cdlPath});
    if (!ncgen.waitForFinished(60000) || ncgen.exitStatus() != QProcess::NormalExit || ncgen.exitCode() != 0) {
        std::fprintf(stderr, "ncgen failed on %s: %s%s\n", qPrintable(cdlPath),
                     ncgen.readAllStandardError().constData(), qPrintable(ncgen.errorString()));
        return QString();
    }
    return ncPath;
}
