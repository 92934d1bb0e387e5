#pragma once
// The program's running 32-bit CRC (polynomial 0x04C11DB7, most significant
// bit first, each byte shifted in at the low end). Its table is built at
// compile time, so the crash handler can use it too.

#include <cstddef>
#include <cstdint>

// The start of a running value: all ones.
constexpr uint32_t kNameHashStart = 0xFFFFFFFFu;

// Feeds the bytes into the running value: value = T[value >> 24] ^ ((value << 8) | byte).
// Async-signal-safe.
uint32_t NameHashUpdate(uint32_t value, const void* data, size_t size);
