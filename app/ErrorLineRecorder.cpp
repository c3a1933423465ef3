/*
 * Takes the place of std::cerr's buffer, so that writes go through take(), which forwards them and
 * gathers the text into lines.
 */
#include "app/ErrorLineRecorder.h"

#include <iostream>

ErrorLineRecorder::ErrorLineRecorder()
    : passedOn(std::cerr.rdbuf(this))
{
}

ErrorLineRecorder::~ErrorLineRecorder()
{
    // Recorders must end in reverse order of creation, as each puts back the buffer it found.
    std::cerr.rdbuf(passedOn);
}

QStringList ErrorLineRecorder::lines() const
{
    const std::lock_guard<std::mutex> locked(lock);
    QStringList all = kept;
    // A line still lacking its newline goes into the copy only, so it isn't listed twice once it
    // ends.
    if (line.rfind("+ ", 0) == 0)
        all << QString::fromStdString(line);
    return all;
}

int ErrorLineRecorder::overflow(int c)
{
    if (c == traits_type::eof())
        return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    take(&character, 1);
    return c;
}

std::streamsize ErrorLineRecorder::xsputn(const char *text, std::streamsize count)
{
    take(text, count);
    return count;
}

int ErrorLineRecorder::sync()
{
    return passedOn->pubsync();
}

void ErrorLineRecorder::take(const char *text, std::streamsize count)
{
    const std::lock_guard<std::mutex> locked(lock);
    passedOn->sputn(text, count);
    // Text may come in pieces: "+ No" and then "t read\n" keep one line, "+ Not read".
    for (std::streamsize k = 0; k < count; ++k) {
        if (text[k] != '\n') {
            line += text[k];
            continue;
        }
        if (line.rfind("+ ", 0) == 0)
            kept << QString::fromStdString(line);
        line.clear();
    }
}
