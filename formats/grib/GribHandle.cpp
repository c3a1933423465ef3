/*
 * Wraps an ecCodes handle so that callers get plain C++ values and a bool in place of error codes.
 * The constructor sets the library up before it makes the handle. The getters test for a null
 * handle first, so they may be called on bytes ecCodes refused and then return false. longOr() and
 * its kin build on the getters, and both forms of values() read the key of that name.
 */
#include "formats/grib/GribHandle.h"

#include <eccodes.h>

#include <mutex>

GribHandle::GribHandle(const unsigned char *bytes, std::size_t length)
{
    configureLibrary();
    // Shorter input leaves the handle null, which valid() reports.
    if (bytes && length >= 16)
        handle = codes_handle_new_from_message(nullptr, bytes, length);
}

GribHandle::~GribHandle()
{
    if (handle)
        codes_handle_delete(handle);
}

void GribHandle::configureLibrary()
{
    static std::once_flag once;
    // Later calls, also from other threads, wait for the first to finish and then do nothing, so
    // the constructor can call this each time.
    std::call_once(once, [] {
        codes_context *context = codes_context_get_default();
        // Messages of several fields are cut into fields by GribFile; the
        // library still has to know such messages exist.
        codes_grib_multi_support_on(context);
        // Its own messages on standard error would not be "+ " lines.
        codes_context_set_logging_proc(context, [](const codes_context *, int, const char *) {});
    });
}

void GribHandle::warmUp()
{
    configureLibrary();
    for (const char *sample : {"GRIB2", "GRIB1"}) {
        codes_handle *handle = codes_grib_handle_new_from_samples(nullptr, sample);
        if (!handle)
            continue;
        char text[256] = {};
        // The texts are thrown away: asking for the keys is what makes the library load its
        // tables.
        for (const char *key : {"shortName", "name", "units", "typeOfLevel", "paramId", "validityDate", "gridType"}) {
            std::size_t length = sizeof text;
            codes_get_string(handle, key, text, &length);
        }
        codes_handle_delete(handle);
    }
}

bool GribHandle::getLong(const char *key, long &value) const
{
    // Read into a local, so value keeps what the caller put there when the call fails; longOr()
    // relies on this.
    long read = 0;
    if (!handle || codes_get_long(handle, key, &read) != CODES_SUCCESS)
        return false;
    value = read;
    return true;
}

bool GribHandle::getDouble(const char *key, double &value) const
{
    double read = 0.0;
    if (!handle || codes_get_double(handle, key, &read) != CODES_SUCCESS)
        return false;
    value = read;
    return true;
}

bool GribHandle::getString(const char *key, std::string &value) const
{
    if (!handle)
        return false;
    char text[512] = {};
    std::size_t length = sizeof text;
    if (codes_get_string(handle, key, text, &length) != CODES_SUCCESS)
        return false;
    text[sizeof text - 1] = '\0';
    value = text;
    return true;
}

long GribHandle::longOr(const char *key, long fallback) const
{
    // fallback is this call's own copy: a successful read overwrites it, a failed one leaves it to
    // be returned.
    getLong(key, fallback);
    return fallback;
}

double GribHandle::doubleOr(const char *key, double fallback) const
{
    getDouble(key, fallback);
    return fallback;
}

std::string GribHandle::stringOr(const char *key, const std::string &fallback) const
{
    std::string value = fallback;
    getString(key, value);
    return value;
}

bool GribHandle::getDoubles(const char *key, std::vector<double> &values) const
{
    std::size_t count = 0;
    if (!handle || codes_get_size(handle, key, &count) != CODES_SUCCESS)
        return false;
    values.resize(count);
    if (count == 0)
        return true;
    // count goes in as the room in the vector and comes back as the number written; a number other
    // than the one announced counts as failure.
    return codes_get_double_array(handle, key, values.data(), &count) == CODES_SUCCESS && count == values.size();
}

bool GribHandle::getLongs(const char *key, std::vector<long> &values) const
{
    std::size_t count = 0;
    if (!handle || codes_get_size(handle, key, &count) != CODES_SUCCESS)
        return false;
    values.resize(count);
    if (count == 0)
        return true;
    return codes_get_long_array(handle, key, values.data(), &count) == CODES_SUCCESS && count == values.size();
}

bool GribHandle::setDouble(const char *key, double value)
{
    return handle && codes_set_double(handle, key, value) == CODES_SUCCESS;
}

bool GribHandle::isMissing(const char *key) const
{
    int error = 0;
    return handle && codes_is_missing(handle, key, &error) == 1 && error == CODES_SUCCESS;
}

bool GribHandle::values(std::vector<double> &values) const
{
    return getDoubles("values", values);
}

bool GribHandle::values(double *target, std::size_t count) const
{
    std::size_t size = 0;
    // The size is compared before decoding, because target has room for count values and cannot
    // grow.
    if (!handle || codes_get_size(handle, "values", &size) != CODES_SUCCESS || size != count)
        return false;
    return codes_get_double_array(handle, "values", target, &size) == CODES_SUCCESS && size == count;
}
