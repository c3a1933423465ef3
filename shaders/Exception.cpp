/*
 * Formats the message once, in the constructor, through a temporary buffer and stores only the
 * text, which the stream operator later writes out.
 */
#include "shaders/Exception.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ostream>
#include <vector>

Exception::Exception(const char *format, ...)
{
    if (format == nullptr)
        return;
    std::vector<char> buffer(bufferSize, '\0');
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf stops at the buffer's end and still terminates the text.
    const int length = std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    va_end(arguments);
    // vsnprintf returns the full, uncut length, so 70,000 is clipped to 65,535; a negative result,
    // an encoding error, leaves the message empty.
    if (length > 0)
        text.assign(buffer.data(), std::min<std::size_t>(std::size_t(length), buffer.size() - 1));
}

std::ostream &operator<<(std::ostream &stream, const Exception &exception)
{
    return stream << exception.message();
}
