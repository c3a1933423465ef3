#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A GRIB file cut into its fields without decoding anything: the messages
// are found by their "GRIB" marker and the length their indicator section
// gives, a GRIB 2 message's sections by their lengths, and a message that
// holds several fields (NCEP packs u and v in one) is cut at its repeated
// sections. Only a few bytes of every message are read to find them.
//
// headerBytes() gives a field's header as a message of its own whose data
// section is empty (GRIB 2; a GRIB 1 message comes whole), which is all
// that describing it needs; fieldBytes() the whole field as one message.
// Safe on several threads at once.
class GribFile
{
public:
    GribFile() = default;
    ~GribFile();
    GribFile(const GribFile &) = delete;
    GribFile &operator=(const GribFile &) = delete;

    // Opens the file and finds its fields; false with error when it cannot
    // be read. A file without a single message opens with no fields.
    bool open(const std::string &path, std::string &error);

    std::size_t fieldCount() const { return fields.size(); }
    // The length of field k as one message, 0 for a k out of range.
    std::size_t fieldLength(std::size_t k) const;
    // Reads field k as one message of fieldLength(k) bytes to target; false
    // when its bytes cannot be read.
    bool readField(std::size_t k, unsigned char *target) const;
    // The header of field k as one message in buffer, its data left out.
    bool headerBytes(std::size_t k, std::vector<unsigned char> &buffer) const;
    // The file ends inside a message, or a message does not end in "7777".
    bool damaged() const { return cutShort; }

private:
    // A section of a GRIB 2 message: where it lies in the file and its number.
    struct Section
    {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        int number = 0;
    };
    // Where one field lies.
    struct Field
    {
        std::uint64_t offset = 0;       // of its message
        std::uint64_t length = 0;
        int edition = 0;
        bool whole = true;              // the message holds this field alone
        std::vector<Section> sections;  // GRIB 2: the field's sections from 1 on, in order
        Section bitmap;                 // a bitmap section an earlier field defined, for one that refers to it
    };

    bool readAt(std::uint64_t offset, void *target, std::size_t count) const;
    // The message at offset; its length, 0 when none is there.
    std::uint64_t messageLength(std::uint64_t offset, int edition) const;
    // Adds the fields of the GRIB 2 message at offset.
    void splitEdition2(std::uint64_t offset, std::uint64_t length);
    // Writes a message of the field's sections to target (fieldLength bytes
    // with its data, else a shorter one whose data section is empty); its length.
    std::size_t assemble(const Field &field, bool withData, unsigned char *target) const;

    int descriptor = -1;
    std::uint64_t size = 0;
    std::vector<Field> fields;
    bool cutShort = false;
};
