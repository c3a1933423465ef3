#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Turns fuzz input bytes into a structurally valid but odd NetCDF file,
// written through the netCDF C library: the bytes choose the format, the
// dimensions (lengths 0 to 6, a record dimension), variables of any numeric
// or text type on them with names the reader looks for, CF attributes of
// mismatched types (units, axis, standard_name, scale_factor, _FillValue,
// valid_range, ...) and the values. Then opens it as a dataset with a
// NetcdfReader in this process (where the fuzzer sees the reader's
// coverage) and reads every timestep. Library crashes on damaged bytes are
// not what this looks for: the files are valid, so anything that goes wrong
// is ours. Returns true when the file opened as a dataset.
bool runNetcdfInput(const std::uint8_t *data, std::size_t size, const std::string &folder);
// The file alone, written to path; false when the library refused to write it.
bool writeNetcdfInput(const std::uint8_t *data, std::size_t size, const std::string &path);
