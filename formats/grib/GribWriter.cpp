/*
 * Collects keys and values first and touches ecCodes only when a message is written. Each write
 * replays the stored settings on a new handle made from the sample, so one writer can be appended
 * repeatedly, or changed in between. A file is opened only once its message or messages have been
 * built, so a refused key leaves it untouched.
 */
#include "formats/grib/GribWriter.h"

#include "formats/grib/GribHandle.h"

#include <eccodes.h>

#include <cstdio>

// Settings are kept in call order and never merged: a key set twice is applied twice, the later
// value last.
GribWriter &GribWriter::set(const std::string &key, long value)
{
    Setting setting;
    setting.kind = Setting::Long;
    setting.key = key;
    setting.longValue = value;
    settings.push_back(setting);
    return *this;
}

GribWriter &GribWriter::set(const std::string &key, double value)
{
    Setting setting;
    setting.kind = Setting::Double;
    setting.key = key;
    setting.doubleValue = value;
    settings.push_back(setting);
    return *this;
}

GribWriter &GribWriter::set(const std::string &key, const std::string &value)
{
    Setting setting;
    setting.kind = Setting::Text;
    setting.key = key;
    setting.text = value;
    settings.push_back(setting);
    return *this;
}

// The flag tells an empty vector from no values at all; without this call the sample keeps its own
// data.
GribWriter &GribWriter::setValues(const std::vector<double> &newValues)
{
    values = newValues;
    hasValues = true;
    return *this;
}

// The caller owns the returned handle and must delete it with codes_handle_delete. On failure the
// handle is deleted here and error names the key that was refused.
void *GribWriter::build(std::string &error) const
{
    GribHandle::configureLibrary();
    codes_handle *handle = codes_grib_handle_new_from_samples(nullptr, sample.c_str());
    if (!handle) {
        error = "no ecCodes sample '" + sample + "'";
        return nullptr;
    }
    for (const Setting &setting : settings) {
        int status = CODES_SUCCESS;
        if (setting.kind == Setting::Long) {
            status = codes_set_long(handle, setting.key.c_str(), setting.longValue);
        } else if (setting.kind == Setting::Double) {
            status = codes_set_double(handle, setting.key.c_str(), setting.doubleValue);
        } else {
            // ecCodes takes the length by pointer, so it needs a variable of its own.
            std::size_t length = setting.text.size();
            status = codes_set_string(handle, setting.key.c_str(), setting.text.c_str(), &length);
        }
        if (status != CODES_SUCCESS) {
            error = "key '" + setting.key + "': " + codes_get_error_message(status);
            codes_handle_delete(handle);
            return nullptr;
        }
    }
    // The values go last because encoding them depends on the grid and packing keys set before.
    if (hasValues) {
        const int status = codes_set_double_array(handle, "values", values.data(), values.size());
        if (status != CODES_SUCCESS) {
            error = std::string("values: ") + codes_get_error_message(status);
            codes_handle_delete(handle);
            return nullptr;
        }
    }
    return handle;
}

bool GribWriter::append(const std::string &path, std::string &error) const
{
    codes_handle *handle = static_cast<codes_handle *>(build(error));
    if (!handle)
        return false;
    // The message lies in memory belonging to the handle, so the handle may be deleted only after
    // the write.
    const void *message = nullptr;
    std::size_t length = 0;
    bool written = codes_get_message(handle, &message, &length) == CODES_SUCCESS;
    std::FILE *f = written ? std::fopen(path.c_str(), "ab") : nullptr;
    written = f && std::fwrite(message, 1, length, f) == length;
    // Closing flushes buffered bytes and can fail even when fwrite succeeded. It stands first in
    // the condition so that the file is closed after a failed write too.
    if (f)
        written = std::fclose(f) == 0 && written;
    codes_handle_delete(handle);
    if (!written)
        error = "cannot write '" + path + "'";
    return written;
}

// Builds every field before opening the file and stops at the first that fails. The caller should
// pass an empty error, because text already in it is kept.
bool GribWriter::appendTogether(const std::string &path, const std::vector<GribWriter> &fields, std::string &error)
{
    codes_multi_handle *together = codes_grib_multi_handle_new(nullptr);
    bool built = together != nullptr;
    for (std::size_t k = 0; built && k < fields.size(); ++k) {
        codes_handle *handle = static_cast<codes_handle *>(fields[k].build(error));
        // The first field brings the whole message; the next ones their grid on.
        built = handle && codes_grib_multi_handle_append(handle, k == 0 ? 0 : 3, together) == CODES_SUCCESS;
        // The combined message no longer needs the single handle once it has been appended, so
        // only one is alive at a time.
        if (handle)
            codes_handle_delete(handle);
    }
    std::FILE *f = built ? std::fopen(path.c_str(), "ab") : nullptr;
    bool written = f && codes_grib_multi_handle_write(together, f) == CODES_SUCCESS;
    if (f)
        written = std::fclose(f) == 0 && written;
    if (together)
        codes_grib_multi_handle_delete(together);
    // A message left by build() says more than this one and is not overwritten.
    if (!written && error.empty())
        error = "cannot write '" + path + "'";
    return written;
}
