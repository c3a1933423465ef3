#pragma once

#include <ostream>

// Writes the start-up banner naming the keys the window answers to, one
// flushed line at a time.
void writeKeyboardBanner(std::ostream &out);
