#pragma once
// Scalars as the language shows them: "%g" rules with an exponent of at
// least three digits (1e+006), whatever the C library writes.

#include <cstddef>

// Writes the text of the value into the buffer (at least 32 bytes) and
// returns its length.
size_t FormatScalar(double value, char* buffer, size_t size);
