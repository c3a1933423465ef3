#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QWidget;

// Answers the next modal dialog of a given kind while the code under test
// waits in the dialog's event loop: polls the top-level widgets, hands the
// first visible match to a callback (which records what it needs and closes
// the dialog), then stops.
class DialogAnswer : public QObject
{
public:
    // matches: tells whether a top-level widget is the awaited dialog.
    DialogAnswer(std::function<bool(QWidget *)> matches, std::function<void(QWidget *)> answer);
    bool answered() const { return done; }

private:
    void poll();

    QTimer timer;
    std::function<bool(QWidget *)> matches;
    std::function<void(QWidget *)> answer;
    bool done = false;
};

// What a file dialog showed before it was answered.
struct FileDialogSeen
{
    bool shown = false;
    QString caption;
    QString directory;      // canonical path of the folder it opened in
    QStringList nameFilters;
    bool nativeDialog = true;
};

// Answers the next QFileDialog: accepts it with the given path, or rejects it
// when the path is empty.
class FileDialogAnswer
{
public:
    explicit FileDialogAnswer(const QString &path);
    const FileDialogSeen &seen() const { return record; }

private:
    FileDialogSeen record;
    DialogAnswer answer;
};
