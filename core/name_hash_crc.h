#pragma once
// The program's checksums. The 32-bit CRC (polynomial 0x04C11DB7, most
// significant bit first, each byte shifted in at the low end of the
// register) is the datagram checksum, the running checksum over streamed
// data and, over a name, the 32-bit name hash. The 64-bit CRC (ECMA-182,
// letters a to z folded to upper case) gives resource names their ids.
// Both tables are constant data, so the crash handler can use them too.

#include <cstddef>
#include <cstdint>

// The start of a running value: all ones.
constexpr uint32_t kNameHashStart = 0xFFFFFFFFu;

inline void NameHashInit(uint32_t& value) { value = kNameHashStart; }

// Feeds the bytes into the running value:
// value = T[value >> 24] ^ ((value << 8) | byte). The finished checksum is
// the value inverted. A length that would run past the end of the address
// space feeds no byte. Async-signal-safe.
uint32_t NameHashUpdate(uint32_t value, const void* data, size_t size);

// The running value over the bytes, inverted; 0 for null data.
uint32_t DatagramCrc32(const void* data, size_t size);

// DatagramCrc32 over the text without its terminating zero; 0 for null.
uint32_t CalcNameHash(const char* text);

// The case-folded 64-bit hash of a zero-terminated text; 0 for null.
uint64_t NameHash64(const char* text);
