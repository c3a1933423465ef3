#pragma once

#include <iosfwd>
#include <string>

// The error of the shader code: one message, formatted like printf.
//
// The formatted text is limited to 65,535 characters (a 65,536-byte buffer
// with its terminating zero); a longer message, such as a huge driver log, is
// cut off at that length rather than rejected. A null format gives an empty
// message. Thrown and caught by value.
class Exception
{
public:
    static constexpr int bufferSize = 65536;    // bytes, terminating zero included

    explicit Exception(const char *format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    const std::string &message() const { return text; }

private:
    std::string text;
};

// Writes the message.
std::ostream &operator<<(std::ostream &stream, const Exception &exception);
