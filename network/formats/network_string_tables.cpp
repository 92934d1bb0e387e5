#include "network/formats/network_string_tables.h"

#include <cstdint>
#include <iterator>
#include <string>

#include "network/formats/network_string_tables.inc"

static_assert(std::size(kNetworkFrequentStringNames) == kNetworkFrequentStringCount);
static_assert(std::size(kNetworkActionNameList) == kNetworkActionNameCount);

const DynEnum& NetworkFrequentStrings() {
  static const DynEnum table(kNetworkFrequentStringNames, kNetworkFrequentStringCount);
  return table;
}

const DynEnum& NetworkActionNames() {
  static const DynEnum table(kNetworkActionNameList, kNetworkActionNameCount);
  return table;
}

namespace {

// One bit per (length, first character, last character) class; 1216 names
// set about 7% of the 16384 bits. Made at compile time, so that the test
// needs no guard of a first use.
constexpr int kFilterBitsLog2 = 14;
constexpr size_t kFilterWords = (size_t{1} << kFilterBitsLog2) / 64;

constexpr uint32_t FilterSlot(const char* text, size_t length) {
  const auto first = static_cast<uint32_t>(static_cast<unsigned char>(length > 0 ? text[0] : 0));
  const auto last = static_cast<uint32_t>(static_cast<unsigned char>(length > 0 ? text[length - 1] : 0));
  const uint32_t key = static_cast<uint32_t>(length & 0xFFFF) << 16 | first << 8 | last;
  return (key * 0x9E3779B1u) >> (32 - kFilterBitsLog2);
}

struct FrequentStringFilter {
  uint64_t words[kFilterWords] = {};
};

constexpr FrequentStringFilter MakeFrequentStringFilter() {
  FrequentStringFilter filter;
  for (const char* name : kNetworkFrequentStringNames) {
    const uint32_t slot = FilterSlot(name, std::char_traits<char>::length(name));
    filter.words[slot / 64] |= uint64_t{1} << (slot % 64);
  }
  return filter;
}

constexpr FrequentStringFilter kFrequentStringFilter = MakeFrequentStringFilter();

}  // namespace

bool NetworkFrequentStringsMayHold(const char* text, size_t length) {
  const uint32_t slot = FilterSlot(text, length);
  return (kFrequentStringFilter.words[slot / 64] >> (slot % 64) & 1) != 0;
}
