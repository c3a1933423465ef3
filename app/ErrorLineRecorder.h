#pragma once

#include <QStringList>

#include <mutex>
#include <streambuf>
#include <string>

// Keeps the "+ " lines written to standard error while it lives (from any
// thread), passing everything on to standard error as before: the window
// shows why an open failed with the very lines the console got.
class ErrorLineRecorder : private std::streambuf
{
public:
    ErrorLineRecorder();
    ~ErrorLineRecorder() override;
    ErrorLineRecorder(const ErrorLineRecorder &) = delete;
    ErrorLineRecorder &operator=(const ErrorLineRecorder &) = delete;

    // The "+ " lines so far, without their ends of line.
    QStringList lines() const;

private:
    int overflow(int c) override;
    std::streamsize xsputn(const char *text, std::streamsize count) override;
    int sync() override;
    void take(const char *text, std::streamsize count);

    std::streambuf *passedOn;
    mutable std::mutex lock;
    std::string line;           // the line being written
    QStringList kept;
};
