/*
 * Sorts pointers to the bank entries, which leaves the caller's list in its own order, then runs
 * their hash texts through one digest and prints it as hex.
 */
#include "banks/combined_bank_hash.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "banks/bank_registry.h"
#include "banks/hash_calculator.h"

std::string CombineBankHashes(const AutoArray<BankHashEntry>& banks) {
  std::vector<const BankHashEntry*> sorted;
  sorted.reserve(static_cast<size_t>(banks.Size()));
  for (int i = 0; i < banks.Size(); ++i) sorted.push_back(&banks[i]);
  // The digest depends on the order of the updates, so the order in which banks were opened must
  // not show. Entries with equal prefixes keep their list order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const BankHashEntry* a, const BankHashEntry* b) {
                     return std::strcmp(a->prefix.CStr(), b->prefix.CStr()) < 0;
                   });
  HashCalculator calculator;
  for (const BankHashEntry* bank : sorted)
    calculator.Update(bank->hash.CStr(), bank->hash.GetLength());
  AutoArray<uint8_t> digest;
  if (!calculator.GetResult(digest)) return {};
  std::string text;
  for (int i = 0; i < digest.Size(); ++i) {
    // Two digits and the terminating zero: byte 10 becomes "0a".
    char hex[3];
    std::snprintf(hex, sizeof(hex), "%02x", digest[i]);
    text += hex;
  }
  return text;
}

std::string CombinedBankHash() {
  return CombineBankHashes(BankHashList());
}
