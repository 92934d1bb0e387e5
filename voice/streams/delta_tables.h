#pragma once
// The sample steps of delta-packed sound files: four-bit deltas (two per
// byte, high nibble first) and eight-bit deltas (one signed code a byte).

#include <cstdint>

int32_t FourBitDelta(uint32_t nibble);
int32_t EightBitDelta(int8_t code);
