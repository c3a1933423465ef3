#include "formats/grib/GribFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::uint64_t bigEndian(const unsigned char *at, int count)
{
    std::uint64_t value = 0;
    for (int k = 0; k < count; ++k)
        value = (value << 8) | at[k];
    return value;
}

// Markers are searched for within this many bytes after a message: files
// from some archives pad messages or put a header in front of each.
const std::uint64_t markerSearch = 1 << 16;

} // namespace

GribFile::~GribFile()
{
    if (bytes)
        ::munmap(const_cast<unsigned char *>(bytes), size);
}

bool GribFile::open(const std::string &path, std::string &error)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        error = "not a regular file";
        return false;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    if (size > 0) {
        void *map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
        if (map == MAP_FAILED) {
            ::close(descriptor);
            error = std::strerror(errno);
            size = 0;
            return false;
        }
        bytes = static_cast<const unsigned char *>(map);
    }
    ::close(descriptor);

    std::uint64_t at = 0;
    while (at + 16 <= size) {
        // The next "GRIB" marker, allowing padding or a header before it.
        std::uint64_t found = at;
        const std::uint64_t last = std::min(size - 4, at + markerSearch);
        while (found <= last && std::memcmp(bytes + found, "GRIB", 4) != 0)
            ++found;
        if (found > last)
            break;
        int edition = 0;
        const std::uint64_t length = messageLength(found, edition);
        if (length == 0) {
            cutShort = true;
            at = found + 4;
            continue;
        }
        if (edition == 2)
            splitEdition2(found, length);
        else
            fields.push_back(Field{found, length, {}, {}});
        at = found + length;
    }
    return true;
}

std::uint64_t GribFile::messageLength(std::uint64_t offset, int &edition) const
{
    const unsigned char *m = bytes + offset;
    edition = m[7];
    std::uint64_t length = 0;
    if (edition == 2) {
        length = bigEndian(m + 8, 8);
    } else if (edition == 1) {
        length = bigEndian(m + 4, 3);
        if (length & 0x800000) {
            // A message longer than the 24 bits allow: the length counts in
            // units of 120 bytes, less the remainder section 4 declares.
            std::uint64_t section = offset + 8;
            if (section + 8 > size)
                return 0;
            const std::uint64_t section1 = bigEndian(bytes + section, 3);
            const unsigned flags = bytes[section + 7];
            section += section1;
            for (const unsigned present : {0x80u, 0x40u}) {
                if (!(flags & present))
                    continue;
                if (section + 3 > size)
                    return 0;
                section += bigEndian(bytes + section, 3);
            }
            if (section + 3 > size)
                return 0;
            const std::uint64_t section4 = bigEndian(bytes + section, 3);
            if (section4 < 120)
                length = (length & 0x7fffff) * 120 - section4 + 4;
        }
    } else {
        return 0;
    }
    if (length < 16 || offset + length > size || std::memcmp(bytes + offset + length - 4, "7777", 4) != 0)
        return 0;
    return length;
}

void GribFile::splitEdition2(std::uint64_t offset, std::uint64_t length)
{
    using Piece = std::pair<std::uint64_t, std::uint64_t>;
    Piece latest[8] = {};           // [n]: the last section n seen
    std::vector<unsigned char> lastBitmap;
    std::vector<Field> found;
    std::uint64_t at = offset + 16;
    const std::uint64_t end = offset + length - 4;
    while (at + 5 <= end) {
        const std::uint64_t sectionLength = bigEndian(bytes + at, 4);
        const int number = bytes[at + 4];
        if (sectionLength < 5 || at + sectionLength > end || number < 1 || number > 7) {
            // Sections that do not add up: ecCodes is left to judge the message.
            found.clear();
            break;
        }
        latest[number] = Piece(at, sectionLength);
        if (number == 6 && sectionLength >= 6 && bytes[at + 5] == 0)
            lastBitmap.assign(bytes + at, bytes + at + sectionLength);
        if (number == 7) {
            Field field{offset, length, {}, {}};
            for (int n = 1; n <= 7; ++n) {
                if (latest[n].second > 0)
                    field.pieces.push_back(latest[n]);
            }
            if (latest[6].second >= 6 && bytes[latest[6].first + 5] == 254 && !lastBitmap.empty())
                field.bitmapOverride = lastBitmap;
            found.push_back(std::move(field));
        }
        at += sectionLength;
    }
    if (found.size() <= 1) {
        fields.push_back(Field{offset, length, {}, {}});
        return;
    }
    for (Field &field : found)
        fields.push_back(std::move(field));
}

const unsigned char *GribFile::fieldBytes(std::size_t k, std::vector<unsigned char> &buffer,
                                          std::size_t &length) const
{
    if (k >= fields.size())
        return nullptr;
    const Field &field = fields[k];
    if (field.pieces.empty()) {
        length = static_cast<std::size_t>(field.length);
        return bytes + field.offset;
    }
    buffer.assign(bytes + field.offset, bytes + field.offset + 16);
    for (const auto &piece : field.pieces) {
        if (bytes[piece.first + 4] == 6 && !field.bitmapOverride.empty())
            buffer.insert(buffer.end(), field.bitmapOverride.begin(), field.bitmapOverride.end());
        else
            buffer.insert(buffer.end(), bytes + piece.first, bytes + piece.first + piece.second);
    }
    buffer.insert(buffer.end(), {'7', '7', '7', '7'});
    const std::uint64_t total = buffer.size();
    for (int b = 0; b < 8; ++b)
        buffer[8 + static_cast<std::size_t>(b)] = static_cast<unsigned char>(total >> (8 * (7 - b)));
    length = buffer.size();
    return buffer.data();
}
