#pragma once
// The combined hash of the loaded banks, which peers compare to tell whether
// they run on the same data: the bank hash list sorted by prefix (byte-wise),
// each bank's hash text fed into one SHA-1, the digest as lower-case hex.
// Only the hash texts kept when the banks were opened are used; no bank
// content is read again.

#include <string>

#include "core/containers/auto_array.h"

struct BankHashEntry;

// Empty when the digest could not be made.
std::string CombineBankHashes(const AutoArray<BankHashEntry>& banks);
// The same for the process's bank hash list.
std::string CombinedBankHash();
