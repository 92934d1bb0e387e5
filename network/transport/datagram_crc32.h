#pragma once
// The datagram checksum is the program's 32-bit CRC (DatagramCrc32 of
// core/name_hash_crc.h: not the reflected CRC-32 of zlib).

#include <cstddef>
#include <cstdint>

#include "core/name_hash_crc.h"

// Stores the checksum of a whole datagram (length field's worth of bytes,
// checksum field counted as zero) into its checksum field.
void StoreDatagramChecksum(uint8_t* datagram, size_t size);
// True when the datagram's checksum field matches its bytes.
bool DatagramChecksumMatches(const uint8_t* datagram, size_t size);
