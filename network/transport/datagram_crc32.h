#pragma once
// The datagram checksum: a CRC over the polynomial 0x04C11DB7 that shifts
// each byte in at the low end of the register (not the reflected CRC-32 of
// zlib), started at all ones and inverted at the end.

#include <cstddef>
#include <cstdint>

uint32_t DatagramCrc32(const void* data, size_t size);

// Stores the checksum of a whole datagram (length field's worth of bytes,
// checksum field counted as zero) into its checksum field.
void StoreDatagramChecksum(uint8_t* datagram, size_t size);
// True when the datagram's checksum field matches its bytes.
bool DatagramChecksumMatches(const uint8_t* datagram, size_t size);
