/*
 * Rounds a wanted size up to a prime by binary search in a fixed table.
 */
#include "core/containers/hash_prime.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int32_t kHashPrimes[] = {5,       13,      31,      61,       127,      251,
                                   509,     1021,    2039,    4051,     8111,     16223,
                                   32467,   64937,   129887,  259781,   519577,   1039169,
                                   2078339, 4156709, 8313433, 16626941, 33253889, 66507787};

}  // namespace

int32_t NextHashPrime(int64_t n) {
  // The search needs the table in ascending order: 14 gives 31, 13 gives 13, and zero or less
  // gives 5.
  const auto* const found = std::lower_bound(std::begin(kHashPrimes), std::end(kHashPrimes), n);
  return found != std::end(kHashPrimes) ? *found : kHashPrimes[std::size(kHashPrimes) - 1];
}
