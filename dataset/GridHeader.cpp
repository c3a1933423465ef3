/*
 * Parses the text header with the C number functions, counting fields as it goes, so the result
 * tells the caller where parsing stopped.
 */
#include "dataset/GridHeader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

int scanGridHeader(const std::string &header, int *integers, int integerCount, float *real)
{
    static const char word[] = "SN4DB";
    if (header.compare(0, sizeof word - 1, word) != 0)
        return 0;
    const char *cursor = header.c_str() + sizeof word - 1;
    int fields = 0;
    for (; fields < integerCount; ++fields) {
        char *end = nullptr;
        errno = 0;
        const long long value = std::strtoll(cursor, &end, 10);
        // strtoll signals overflow only through errno, which is why it is cleared before each
        // call. With two integers wanted, "SN4DB 10 abc" stores 10 and returns 1.
        if (end == cursor || errno == ERANGE || value < INT_MIN || value > INT_MAX)
            return fields;
        integers[fields] = static_cast<int>(value);
        cursor = end;
    }
    if (real) {
        char *end = nullptr;
        const float value = std::strtof(cursor, &end);
        if (end == cursor)
            return fields;
        *real = value;
        ++fields;
    }
    return fields;
}

std::string gridHeaderText(const char *block, size_t size)
{
    // The search never passes the block's end: 12 bytes without a zero give 12 characters.
    const size_t limit = size < 40 ? size : 40;
    const void *zero = std::memchr(block, 0, limit);
    const size_t length = zero ? static_cast<size_t>(static_cast<const char *>(zero) - block) : limit;
    return std::string(block, length);
}
