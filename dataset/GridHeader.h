#pragma once

#include <string>

// The text header that opens a grid file: the word "SN4DB" followed by white
// space separated numbers (dimX, dimY, dimZ, scalar channels, timesteps and a
// real number).
//
// Reads the header the way scanf reads "SN4DB %d %d ... %f": the word must
// open the text, then up to integerCount integers are read into integers[]
// and, when real is not null and all integers were read, one real number.
// Reading stops at the first field that is missing, malformed or outside the
// range of int; fields not reached keep their values. Returns the number of
// fields read.
int scanGridHeader(const std::string &header, int *integers, int integerCount, float *real);

// The header block as text: at most its first 40 bytes, up to the first zero byte.
std::string gridHeaderText(const char *block, size_t size);
