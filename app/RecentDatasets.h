#pragma once

#include <QString>
#include <QStringList>

// The datasets last opened in the window, newest first, at most `capacity`,
// kept with QSettings between runs (organisation and application
// "ondrevo"; tests point QSettings at a folder of their own).
class RecentDatasets
{
public:
    static constexpr int capacity = 8;

    // Absolute file names, newest first, whether the files still exist or not.
    static QStringList files();
    // Puts the file (made absolute) first, dropping an earlier entry of it
    // and the entries beyond capacity.
    static void add(const QString &path);
};
