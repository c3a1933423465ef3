#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Where the variables of a classic, 64-bit offset or CDF-5 file lie, read
// from its header, so that a file cut short (an interrupted download or
// copy) can be told from a whole one: the netCDF library reads the bytes
// beyond the end of such a file as zeros and reports no error.
class NetcdfClassicLayout
{
public:
    // Reads the header of the file at path; false for a netCDF-4 (HDF5)
    // file, a header that cannot be followed, or a file that streams its
    // record count. Then nothing is known and wholeSlabs() limits nothing.
    bool read(const std::string &path);

    // How many leading slabs of the variable (by its number in the file)
    // lie wholly inside the file: records for a record variable, indices
    // of its first dimension for any other. notKnown when that cannot be told.
    std::size_t wholeSlabs(int variable) const;
    static constexpr std::size_t notKnown = static_cast<std::size_t>(-1);

    // The file ends inside its header, which the library then reads on in
    // zeros (as a file without variables, say).
    bool headerCut() const { return cut; }

private:
    struct Variable
    {
        bool record = false;
        unsigned long long begin = 0;
        unsigned long long slab = 0;     // bytes of one leading slab
        unsigned long long slabs = 0;    // leading slabs declared (fixed variables)
        bool hasSlabs = false;           // a rank of at least one
    };

    std::vector<Variable> variables;
    unsigned long long fileSize = 0;
    unsigned long long records = 0;
    unsigned long long recordSize = 0;
    bool cut = false;
};
