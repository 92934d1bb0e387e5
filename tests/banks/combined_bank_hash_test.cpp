#include "banks/combined_bank_hash.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "banks/bank_registry.h"

namespace {

struct CombinedHashCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> banks;  // (prefix, hash text)
  const char* expected;                                    // SHA-1 of the joined texts
};

class CombinedBankHashTest : public ::testing::TestWithParam<CombinedHashCase> {};

TEST_P(CombinedBankHashTest, HashesTheTextsInPrefixOrder) {
  AutoArray<BankHashEntry> banks;
  for (const auto& [prefix, hash] : GetParam().banks)
    banks.Add(BankHashEntry{RString(prefix), RString(hash)});
  EXPECT_EQ(CombineBankHashes(banks), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CombinedBankHashTest,
    ::testing::Values(
        CombinedHashCase{"none", {}, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        CombinedHashCase{"one", {{"core", "abc"}}, "a9993e364706816aba3e25717850c26c9cd0d89d"},
        // Listed out of order: sorted by prefix first.
        CombinedHashCase{"sorted",
                         {{"outpost", "def"}, {"core", "abc"}},
                         "1f8ac10f23c5b5bc1167bda84b833e5c057a77d2"},
        // Byte-wise: upper case sorts before lower case.
        CombinedHashCase{
            "byteWise", {{"a", "def"}, {"B", "abc"}}, "1f8ac10f23c5b5bc1167bda84b833e5c057a77d2"},
        // A bank without hash text adds nothing, but keeps its place.
        CombinedHashCase{"emptyText",
                         {{"m", "def"}, {"b", ""}, {"a", "abc"}},
                         "1f8ac10f23c5b5bc1167bda84b833e5c057a77d2"},
        CombinedHashCase{"threeBanks",
                         {{"z", "def"}, {"a", "abc"}, {"m", "xyz"}},
                         "cfcd9bd1f6a669045f1e4920250d2a53ce86dc56"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
