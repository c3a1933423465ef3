#include "formats/netcdf/NetcdfClassicLayout.h"

#include "dataset/FileBytes.h"

#include <algorithm>
#include <limits>

namespace {

using Bytes = unsigned long long;
const Bytes most = std::numeric_limits<Bytes>::max();

// The header counts beyond which a header is not followed: far more than
// the library itself accepts in a file we go on to show.
const Bytes maxListed = 1 << 20;
const Bytes maxName = 1 << 16;

Bytes product(Bytes a, Bytes b)
{
    return a != 0 && b > most / a ? most : a * b;
}

Bytes sum(Bytes a, Bytes b)
{
    return b > most - a ? most : a + b;
}

Bytes padded(Bytes bytes)
{
    return bytes > most - 3 ? most : (bytes + 3) / 4 * 4;
}

// Bytes per value of a classic type, 0 for one the format does not have.
Bytes typeSize(Bytes type)
{
    switch (type) {
    case 1: case 2: case 7: return 1;          // byte, char, ubyte
    case 3: case 8: return 2;                  // short, ushort
    case 4: case 5: case 9: return 4;          // int, float, uint
    case 6: case 10: case 11: return 8;        // double, int64, uint64
    default: return 0;
    }
}

// Reads the big-endian fields of a classic header in turn; any short read
// or impossible value makes ok false and every later field 0.
class HeaderCursor
{
public:
    HeaderCursor(std::FILE *file, int version, Bytes size) : file(file), version(version), size(size) {}

    bool ok = true;
    bool ended = false;   // a field ran past the end of the file

    Bytes number(int bytes)
    {
        unsigned char field[8] = {};
        if (!ok || std::fread(field, 1, static_cast<std::size_t>(bytes), file) != static_cast<std::size_t>(bytes)) {
            ended = ended || (ok && std::feof(file));
            ok = false;
            return 0;
        }
        Bytes value = 0;
        for (int k = 0; k < bytes; ++k)
            value = value << 8 | field[k];
        return value;
    }
    Bytes tag() { return number(4); }
    // Counts, lengths and sizes: 64 bits in CDF-5.
    Bytes count() { return number(version == 5 ? 8 : 4); }
    Bytes offset() { return number(version == 1 ? 4 : 8); }
    void skip(Bytes bytes)
    {
        if (!ok || bytes > static_cast<Bytes>(std::numeric_limits<long>::max())
            || std::fseek(file, static_cast<long>(bytes), SEEK_CUR) != 0) {
            ok = false;
            return;
        }
        // Seeking past the end succeeds; reading there would not.
        const long position = std::ftell(file);
        if (position < 0 || static_cast<Bytes>(position) > size) {
            ended = position >= 0;
            ok = false;
        }
    }
    void name()
    {
        const Bytes length = count();
        if (length > maxName)
            ok = false;
        skip(padded(length));
    }
    // A list's tag and count; false (the list absent or broken) when there is nothing to read.
    bool list(Bytes expectedTag, Bytes &items)
    {
        const Bytes found = tag();
        items = count();
        if (!ok || (found == 0 && items == 0))
            return false;
        if (found != expectedTag || items > maxListed) {
            ok = false;
            return false;
        }
        return true;
    }
    void attributes()
    {
        Bytes items = 0;
        if (!list(12, items))
            return;
        for (Bytes a = 0; a < items && ok; ++a) {
            name();
            const Bytes size = typeSize(tag());
            const Bytes values = count();
            if (size == 0)
                ok = false;
            skip(padded(product(values, size)));
        }
    }

private:
    std::FILE *file;
    int version;
    Bytes size;
};

} // namespace

bool NetcdfClassicLayout::read(const std::string &path)
{
    variables.clear();
    cut = false;
    FileHandle file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return false;
    unsigned char magic[4] = {};
    if (std::fread(magic, 1, 4, file.get()) != 4 || magic[0] != 'C' || magic[1] != 'D' || magic[2] != 'F'
        || (magic[3] != 1 && magic[3] != 2 && magic[3] != 5))
        return false;
    const int version = magic[3];
    const long long rest = remainingBytes(file.get());
    if (rest < 0)
        return false;
    fileSize = static_cast<Bytes>(rest) + 4;
    HeaderCursor header(file.get(), version, fileSize);
    records = header.count();
    if (records == (version == 5 ? most : 0xffffffffULL))
        return false;   // streaming: the library counts the records from the file's size

    std::vector<Bytes> dimensions;
    Bytes items = 0;
    if (header.list(10, items)) {
        for (Bytes d = 0; d < items && header.ok; ++d) {
            header.name();
            dimensions.push_back(header.count());
        }
    }
    header.attributes();

    std::vector<Variable> found;
    Bytes recordVariables = 0;
    Bytes lastRecordSlab = 0;
    recordSize = 0;
    if (header.list(11, items)) {
        for (Bytes v = 0; v < items && header.ok; ++v) {
            header.name();
            const Bytes rank = header.count();
            if (rank > 1024) {
                header.ok = false;
                break;
            }
            std::vector<Bytes> shape;
            for (Bytes k = 0; k < rank && header.ok; ++k) {
                const Bytes id = header.count();
                if (id >= dimensions.size())
                    header.ok = false;
                else
                    shape.push_back(dimensions[static_cast<std::size_t>(id)]);
            }
            header.attributes();
            const Bytes size = typeSize(header.tag());
            header.count();   // vsize: computed below, since it is capped for large variables
            Variable variable;
            variable.begin = header.offset();
            if (size == 0)
                header.ok = false;
            variable.hasSlabs = !shape.empty();
            variable.record = !shape.empty() && shape.front() == 0;
            variable.slabs = shape.empty() ? 0 : shape.front();
            variable.slab = size;
            for (std::size_t k = 1; k < shape.size(); ++k)
                variable.slab = product(variable.slab, shape[k]);
            if (variable.record) {
                ++recordVariables;
                lastRecordSlab = variable.slab;
                recordSize = sum(recordSize, padded(variable.slab));
            }
            found.push_back(variable);
        }
    }
    if (!header.ok) {
        cut = header.ended;
        return false;
    }
    // A single record variable's records follow each other unpadded.
    if (recordVariables == 1)
        recordSize = lastRecordSlab;
    variables = found;
    return true;
}

std::size_t NetcdfClassicLayout::wholeSlabs(int variable) const
{
    if (variable < 0 || static_cast<std::size_t>(variable) >= variables.size())
        return notKnown;
    const Variable &v = variables[static_cast<std::size_t>(variable)];
    if (!v.hasSlabs)
        return notKnown;
    Bytes whole = 0;
    if (v.record) {
        const Bytes firstEnd = sum(v.begin, v.slab);
        if (firstEnd <= fileSize)
            whole = recordSize == 0 ? records : std::min(records, (fileSize - firstEnd) / recordSize + 1);
    } else if (v.slab == 0) {
        whole = v.slabs;
    } else if (v.begin <= fileSize) {
        whole = std::min(v.slabs, (fileSize - v.begin) / v.slab);
    }
    return static_cast<std::size_t>(std::min<Bytes>(whole, notKnown - 1));
}
