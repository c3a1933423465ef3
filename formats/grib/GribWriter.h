#pragma once

#include <string>
#include <vector>

// Writes GRIB fields with ecCodes: one of its samples ("regular_ll_sfc_grib2",
// "lambert_bf_grib2", ...), keys set in the order given (the grid type
// before its keys), then the values in the message's point order. What the
// tests and the benchmark make their files with.
class GribWriter
{
public:
    explicit GribWriter(const std::string &sample) : sample(sample) {}

    GribWriter &set(const std::string &key, long value);
    GribWriter &set(const std::string &key, int value) { return set(key, static_cast<long>(value)); }
    GribWriter &set(const std::string &key, double value);
    GribWriter &set(const std::string &key, const std::string &value);
    GribWriter &set(const std::string &key, const char *value) { return set(key, std::string(value)); }
    GribWriter &setValues(const std::vector<double> &values);

    // Appends the field to the file at path as a message of its own; false
    // with error when ecCodes refuses a key or the file cannot be written.
    bool append(const std::string &path, std::string &error) const;
    // Appends fields as one message holding all of them (as NCEP writes u
    // and v): the sections from the grid on repeat for each field.
    static bool appendTogether(const std::string &path, const std::vector<GribWriter> &fields, std::string &error);

private:
    struct Setting
    {
        enum Kind { Long, Double, Text } kind = Long;
        std::string key;
        long longValue = 0;
        double doubleValue = 0.0;
        std::string text;
    };

    // A handle with the sample, the settings and the values; null with error.
    void *build(std::string &error) const;

    std::string sample;
    std::vector<Setting> settings;
    std::vector<double> values;
    bool hasValues = false;
};
