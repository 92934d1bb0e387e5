/*
 * Provides the two string tables and a bit filter that rules out most texts before the frequent
 * strings are searched. The tables are built on first call, the filter at compile time from the
 * same name list, so the two always agree.
 */
#include "network/formats/network_string_tables.h"

#include <array>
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

constexpr std::array<uint64_t, network_string_tables_detail::kFilterWords> MakeFrequentStringFilter() {
  std::array<uint64_t, network_string_tables_detail::kFilterWords> words{};
  for (const char* name : kNetworkFrequentStringNames) {
    const uint32_t slot =
        network_string_tables_detail::FilterSlot(name, std::char_traits<char>::length(name));
    // Names of the same slot share a bit, so a set bit means "perhaps" and only a clear bit is a
    // definite no.
    words[slot / 64] |= uint64_t{1} << (slot % 64);
  }
  return words;
}

}  // namespace

// Made at compile time (constant initialisation), so that the test needs no
// guard of a first use.
constexpr std::array<uint64_t, network_string_tables_detail::kFilterWords>
    network_string_tables_detail::kFrequentStringFilter = MakeFrequentStringFilter();
