#pragma once
// The two string tables that let a string item travel as a small number:
// the frequent strings (compression Compact) and the melee action names
// (compression ActionNames). An id on the wire is the table index + 1, so
// both ends must hold the same names in the same order; the names are
// generated into network_string_tables.inc.
//
// Lookups are exact, letter case included: "fileName" and "filename" are
// two entries. The tables are built on first use and never change, so
// reading them needs no lock.

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/dyn_enum.h"

inline constexpr int kNetworkFrequentStringCount = 1216;
inline constexpr int kNetworkActionNameCount = 8;

const DynEnum& NetworkFrequentStrings();
const DynEnum& NetworkActionNames();

namespace network_string_tables_detail {

// One bit per (length, first character, last character) class; 1216 names
// set about 7% of the 16384 bits.
inline constexpr int kFilterBitsLog2 = 14;
inline constexpr size_t kFilterWords = (size_t{1} << kFilterBitsLog2) / 64;

constexpr uint32_t FilterSlot(const char* text, size_t length) {
  const auto first = static_cast<uint32_t>(static_cast<unsigned char>(length > 0 ? text[0] : 0));
  const auto last = static_cast<uint32_t>(static_cast<unsigned char>(length > 0 ? text[length - 1] : 0));
  const uint32_t key = static_cast<uint32_t>(length & 0xFFFF) << 16 | first << 8 | last;
  return (key * 0x9E3779B1u) >> (32 - kFilterBitsLog2);
}

// The filter's bits.
extern const std::array<uint64_t, kFilterWords> kFrequentStringFilter;

}  // namespace network_string_tables_detail

// False when the frequent strings surely hold no text of that length, first
// and last character: most texts that are not in the table (variable
// names, player texts) are told so without hashing them. True says only
// that the table must be asked. Inline: every string written with Compact
// asks first.
inline bool NetworkFrequentStringsMayHold(const char* text, size_t length) {
  namespace detail = network_string_tables_detail;
  const uint32_t slot = detail::FilterSlot(text, length);
  return (detail::kFrequentStringFilter[slot / 64] >> (slot % 64) & 1) != 0;
}
