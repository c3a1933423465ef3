#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A GRIB file mapped into memory and cut into its fields without decoding
// anything: the messages are found by their "GRIB" marker and the length
// their indicator section gives, and a GRIB 2 message that holds several
// fields (NCEP packs u and v in one) is cut at its repeated sections. Only
// the bytes of the headers are touched, so finding 500 fields of a gigabyte
// file reads a few hundred kilobytes.
//
// fieldBytes() gives the bytes of one field as a message of its own: the
// message itself for a single field, else one rebuilt from the shared
// sections and the field's own. Safe on several threads at once.
class GribFile
{
public:
    GribFile() = default;
    ~GribFile();
    GribFile(const GribFile &) = delete;
    GribFile &operator=(const GribFile &) = delete;

    // Maps the file and finds its fields; false with error when it cannot be
    // mapped. A file without a single message opens with no fields.
    bool open(const std::string &path, std::string &error);

    std::size_t fieldCount() const { return fields.size(); }
    // The bytes of field k as one message; buffer holds them when the field
    // had to be rebuilt. Null for a k out of range.
    const unsigned char *fieldBytes(std::size_t k, std::vector<unsigned char> &buffer, std::size_t &length) const;
    // Byte offset in the file of the message holding field k.
    std::uint64_t messageOffset(std::size_t k) const { return fields[k].offset; }
    // The file ends inside a message, or a message does not end in "7777".
    bool damaged() const { return cutShort; }

private:
    // Where one field's sections lie; for a field of a single-field
    // message, pieces is empty and the message is used as it is.
    struct Field
    {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        // Sections (offset in the file, length) of a field of a multi-field
        // message, from section 1 on, in order.
        std::vector<std::pair<std::uint64_t, std::uint64_t>> pieces;
        std::vector<unsigned char> bitmapOverride;  // a bitmap section copied from an earlier field
    };

    // The message at offset; its length, 0 when none is there.
    std::uint64_t messageLength(std::uint64_t offset, int &edition) const;
    // Adds the fields of the GRIB 2 message at offset.
    void splitEdition2(std::uint64_t offset, std::uint64_t length);

    const unsigned char *bytes = nullptr;
    std::uint64_t size = 0;
    std::vector<Field> fields;
    bool cutShort = false;
};
