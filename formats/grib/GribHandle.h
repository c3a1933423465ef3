#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct grib_handle;

// One field's message as ecCodes reads it: made from bytes in memory that
// it does not copy (they must outlive it), deleted with it. The getters
// return false, leaving the value alone, when the key is missing or cannot
// be read; only keys that are safe to ask are ever asked (projString, for
// one, overflows a buffer inside ecCodes).
class GribHandle
{
public:
    GribHandle(const unsigned char *bytes, std::size_t length);
    ~GribHandle();
    GribHandle(const GribHandle &) = delete;
    GribHandle &operator=(const GribHandle &) = delete;

    // ecCodes accepted the bytes as a message.
    bool valid() const { return handle != nullptr; }

    bool getLong(const char *key, long &value) const;
    bool getDouble(const char *key, double &value) const;
    bool getString(const char *key, std::string &value) const;
    // A long, or fallback when the key is missing.
    long longOr(const char *key, long fallback) const;
    double doubleOr(const char *key, double fallback) const;
    std::string stringOr(const char *key, const std::string &fallback) const;
    bool getDoubles(const char *key, std::vector<double> &values) const;
    bool getLongs(const char *key, std::vector<long> &values) const;
    // Sets a key that changes how values are decoded (missingValue), not the message.
    bool setDouble(const char *key, double value);
    // The key's value is the GRIB "missing" marker.
    bool isMissing(const char *key) const;

    // The field's values in the message's point order, missing points as
    // missingValue.
    bool values(std::vector<double> &values) const;
    // The same into count doubles at target; false unless the field holds exactly count.
    bool values(double *target, std::size_t count) const;

    // Messages of several fields are read field by field; called once by
    // each program that reads GRIB before any handle is made.
    static void configureLibrary();
    // Has ecCodes read its definition tables (a third of a second on first
    // use), as a reader process does while it waits for its first file.
    static void warmUp();

private:
    grib_handle *handle = nullptr;
};
