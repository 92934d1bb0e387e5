#pragma once
// Bucket counts of the older engine's hash tables: primes roughly doubling
// from 5 to 66,507,787.

#include <cstdint>

// The first table prime not below n; the largest one for larger n.
int32_t NextHashPrime(int64_t n);
