/*
 * Finds the messages of a GRIB file in one pass and hands their fields out later as stand-alone
 * messages. open() goes from marker to marker, has messageLength() check what it finds and records
 * offsets in fields; edition 2 messages go through splitEdition2(), which cuts them at their data
 * sections. The reading methods then work from these records, assemble() joining a field's
 * scattered sections into one message. They share the descriptor and size that open() sets, so
 * open() comes first; reads carry their own offset and move no file position.
 */
#include "formats/grib/GribFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shifts the bytes in from the most significant down: 00 01 02 gives 0x0102, 258. A count above 8
// would push the first bytes out of the value.
std::uint64_t bigEndian(const unsigned char *at, int count)
{
    std::uint64_t value = 0;
    for (int k = 0; k < count; ++k)
        value = (value << 8) | at[k];
    return value;
}

void putBigEndian(unsigned char *at, int count, std::uint64_t value)
{
    for (int k = count - 1; k >= 0; --k) {
        at[k] = static_cast<unsigned char>(value);
        value >>= 8;
    }
}

// Markers are searched for within this many bytes after a message: files
// from some archives pad messages or put a header in front of each.
const std::uint64_t markerSearch = 1 << 16;

} // namespace

GribFile::~GribFile()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

bool GribFile::readAt(std::uint64_t offset, void *target, std::size_t count) const
{
    // Subtracting only once offset is known to be within size keeps the test from wrapping round;
    // offset + count could overflow for a length taken from a broken header.
    if (offset > size || count > size - offset)
        return false;
    char *to = static_cast<char *>(target);
    while (count > 0) {
        const ssize_t got = ::pread(descriptor, to, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // pread may deliver less than asked, hence the loop; 0 here means the file has become
        // shorter than the size open() noted.
        if (got <= 0)
            return false;
        to += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool GribFile::open(const std::string &path, std::string &error)
{
    descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "not a regular file";
        return false;
    }
    size = static_cast<std::uint64_t>(status.st_size);
    std::vector<unsigned char> window(markerSearch + 4);
    std::uint64_t at = 0;
    while (at + 16 <= size) {
        // The next "GRIB" marker, allowing padding or a header before it.
        const std::size_t span = static_cast<std::size_t>(std::min<std::uint64_t>(window.size(), size - at));
        if (!readAt(at, window.data(), span))
            break;
        const unsigned char marker[4] = {'G', 'R', 'I', 'B'};
        const unsigned char *found = std::search(window.data(), window.data() + span, marker, marker + 4);
        if (found == window.data() + span)
            break;
        const std::uint64_t start = at + static_cast<std::uint64_t>(found - window.data());
        unsigned char indicator[16] = {};
        if (start + 16 > size || !readAt(start, indicator, 16))
            break;
        const int edition = indicator[7];
        const std::uint64_t length = messageLength(start, edition);
        // Only the marker is stepped over, since the length after it cannot be relied on: a real
        // message may begin within the stretch it claims.
        if (length == 0) {
            cutShort = true;
            at = start + 4;
            continue;
        }
        if (edition == 2)
            splitEdition2(start, length);
        else
            fields.push_back(Field{start, length, edition, true, {}, {}});
        at = start + length;
    }
    return true;
}

std::uint64_t GribFile::messageLength(std::uint64_t offset, int edition) const
{
    unsigned char indicator[16] = {};
    if (!readAt(offset, indicator, 16))
        return 0;
    std::uint64_t length = 0;
    if (edition == 2) {
        length = bigEndian(indicator + 8, 8);
    } else if (edition == 1) {
        length = bigEndian(indicator + 4, 3);
        if (length & 0x800000) {
            // A message longer than the 24 bits allow: the length counts in
            // units of 120 bytes, less the remainder section 4 declares.
            std::uint64_t section = offset + 8;
            unsigned char head[8] = {};
            if (!readAt(section, head, 8))
                return 0;
            const unsigned flags = head[7];
            section += bigEndian(head, 3);
            // The flags tell whether the optional sections 2 and 3 stand before section 4; those
            // present are stepped over in file order to reach it.
            for (const unsigned present : {0x80u, 0x40u}) {
                if (!(flags & present))
                    continue;
                if (!readAt(section, head, 3))
                    return 0;
                section += bigEndian(head, 3);
            }
            if (!readAt(section, head, 3))
                return 0;
            // With 10000 in the low 23 bits and a section 4 length of 20, the message has 10000 *
            // 120 - 20 + 4 = 1199984 bytes. From 120 up, section 4 is taken at its word and the
            // length stays as read.
            const std::uint64_t section4 = bigEndian(head, 3);
            if (section4 < 120)
                length = (length & 0x7fffff) * 120 - section4 + 4;
        }
    } else {
        return 0;
    }
    unsigned char end[4] = {};
    // The order matters, as each test protects the next: neither length - 4 nor size - length may
    // wrap before the closing 7777 is read.
    if (length < 16 || length > size || offset > size - length || !readAt(offset + length - 4, end, 4)
        || std::memcmp(end, "7777", 4) != 0)
        return 0;
    return length;
}

void GribFile::splitEdition2(std::uint64_t offset, std::uint64_t length)
{
    Section latest[8] = {};         // [n]: the last section n seen
    Section lastBitmap;
    std::vector<Field> found;
    std::uint64_t at = offset + 16;
    const std::uint64_t end = offset + length - 4;
    bool consistent = true;
    while (at + 5 <= end) {
        unsigned char head[6] = {};
        if (!readAt(at, head, 6)) {
            consistent = false;
            break;
        }
        const std::uint64_t sectionLength = bigEndian(head, 4);
        const int number = head[4];
        if (sectionLength < 5 || at + sectionLength > end || number < 1 || number > 7) {
            consistent = false;
            break;
        }
        // A repeated section replaces the earlier one while the others carry over: sections 1 3 4
        // 5 6 7 4 5 6 7 give two fields that share 1 and 3.
        latest[number] = Section{at, sectionLength, number};
        if (number == 6 && sectionLength >= 6 && head[5] == 0)
            lastBitmap = latest[6];
        if (number == 7) {
            Field field{offset, length, 2, true, {}, {}};
            for (int n = 1; n <= 7; ++n) {
                if (latest[n].length > 0)
                    field.sections.push_back(latest[n]);
            }
            // Indicator 254 refers to a bitmap defined earlier in the message, which would be lost
            // once the field stands alone; the field then keeps lastBitmap beside its own section
            // 6.
            unsigned char indicator = 0;
            if (latest[6].length >= 6 && readAt(latest[6].offset + 5, &indicator, 1) && indicator == 254)
                field.bitmap = lastBitmap;
            found.push_back(std::move(field));
        }
        at += sectionLength;
    }
    if (!consistent || found.empty()) {
        // Sections that do not add up: ecCodes is left to judge the message.
        fields.push_back(Field{offset, length, 2, true, {}, {}});
        return;
    }
    for (Field &field : found) {
        field.whole = found.size() == 1;
        fields.push_back(std::move(field));
    }
}

// With a null target nothing is read and just the length is added up, so a caller can size its
// buffer with the same walk that fills it. When writing, a failed read gives 0.
std::size_t GribFile::assemble(const Field &field, bool withData, unsigned char *target) const
{
    std::size_t at = 16;
    if (target && !readAt(field.offset, target, 16))
        return 0;
    for (const Section &section : field.sections) {
        const Section &source = section.number == 6 && field.bitmap.length > 0 ? field.bitmap : section;
        if (section.number == 7 && !withData) {
            const unsigned char empty[5] = {0, 0, 0, 5, 7};
            if (target)
                std::memcpy(target + at, empty, 5);
            at += 5;
            continue;
        }
        if (target && !readAt(source.offset, target + at, source.length))
            return 0;
        at += source.length;
    }
    if (target) {
        std::memcpy(target + at, "7777", 4);
        // Bytes 8 to 15 were copied with the original message's total, so they are overwritten
        // with the new one: at plus the four bytes of 7777.
        putBigEndian(target + 8, 8, at + 4);
    }
    return at + 4;
}

std::size_t GribFile::fieldLength(std::size_t k) const
{
    if (k >= fields.size())
        return 0;
    const Field &field = fields[k];
    if (field.whole && field.bitmap.length == 0)
        return static_cast<std::size_t>(field.length);
    return assemble(field, true, nullptr);
}

bool GribFile::readField(std::size_t k, unsigned char *target) const
{
    if (k >= fields.size())
        return false;
    const Field &field = fields[k];
    if (field.whole && field.bitmap.length == 0)
        return readAt(field.offset, target, field.length);
    return assemble(field, true, target) > 0;
}

bool GribFile::headerBytes(std::size_t k, std::vector<unsigned char> &buffer) const
{
    if (k >= fields.size())
        return false;
    const Field &field = fields[k];
    // Edition 1 messages and those that could not be cut have no section list to assemble from, so
    // they come with their data.
    if (field.edition != 2 || field.sections.empty()) {
        buffer.resize(fieldLength(k));
        return readField(k, buffer.data());
    }
    buffer.resize(assemble(field, false, nullptr));
    return assemble(field, false, buffer.data()) > 0;
}
