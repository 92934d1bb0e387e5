#include "core/strings/string_bank.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/strings/interned_string.h"

namespace {

TEST(InternedStringTest, EqualTextsShareOneBlockAndCaseVariantsDoNot) {
  const int before = TheStringBank().Count();
  const InternedString a("CfgWeapons");
  const InternedString b(std::string("CfgWeapons").c_str());
  InternedString c;
  c.AssignCopy(RString("cfgweapons"));
  EXPECT_TRUE(a.GetRString().SharesBlockWith(b.GetRString()));
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == c);
  EXPECT_EQ(a.GetRString().BlockRefCount(), 3);  // two holders and the bank
  EXPECT_EQ(TheStringBank().Count(), before + 2);
  EXPECT_TRUE(TheStringBank().Lists(a));
}

TEST(InternedStringTest, TheLastHolderTakesTheTextOutOfTheBank) {
  const int before = TheStringBank().Count();
  InternedString first("vehicleClass");
  InternedString second = first;
  InternedString third;
  third.AssignFrom(RString("vehicleClass"));
  EXPECT_EQ(TheStringBank().Count(), before + 1);
  first.Release();
  second = "somethingElse";
  EXPECT_EQ(TheStringBank().Count(), before + 2);
  third = InternedString();
  EXPECT_EQ(TheStringBank().Count(), before + 1);
  second.Release();
  EXPECT_EQ(TheStringBank().Count(), before);

  // The next holder of the text makes a new block.
  InternedString again("vehicleClass");
  EXPECT_EQ(again.GetRString().BlockRefCount(), 2);
}

TEST(InternedStringTest, ReassigningTheSameTextKeepsTheBlock) {
  InternedString name("same");
  const RString block = name.GetRString();
  name = "same";
  name = name;
  name.AssignFrom(name.GetRString());
  EXPECT_TRUE(name.GetRString().SharesBlockWith(block));
  EXPECT_EQ(block.BlockRefCount(), 3);  // name, block, the bank
}

TEST(InternedStringTest, NullTextLeavesTheBankAlone) {
  const int before = TheStringBank().Count();
  InternedString name("dropped");
  InternString(name, nullptr);
  EXPECT_TRUE(name.IsNull());
  EXPECT_EQ(TheStringBank().Count(), before);
}

TEST(StringBankTest, FoldingBankSharesCaseVariants) {
  RStringBankNoCase bank;
  RString upper;
  RString lower;
  RString other;
  bank.Intern(upper, "CfgAmmo");
  bank.Intern(lower, "cfgAMMO");
  bank.Intern(other, "CfgAmm\xD6");
  EXPECT_TRUE(upper.SharesBlockWith(lower));
  EXPECT_STREQ(lower.CStr(), "CfgAmmo");  // the first text interned is kept
  EXPECT_FALSE(other.SharesBlockWith(upper));
  EXPECT_EQ(bank.Count(), 2);
  bank.ReleaseInterned(upper);
  bank.ReleaseInterned(lower);
  bank.ReleaseInterned(other);
  EXPECT_EQ(bank.Count(), 0);
  EXPECT_EQ(FoldingStringBank().BucketCount(), 15);
}

// The last holder finds the listed entry by the hash its block carries; a
// block the bank did not make must leave the listing alone, even when its
// text is listed, and is released like any string.
TEST(StringBankTest, ReleasingABlockTheBankDidNotMakeLeavesTheListingAlone) {
  RStringBank bank;
  RString listed;
  bank.Intern(listed, "Listed");
  RString plain("Listed");
  bank.ReleaseInterned(plain);
  EXPECT_TRUE(plain.IsNull());
  EXPECT_EQ(bank.Count(), 1);
  EXPECT_TRUE(bank.Lists(listed));

  // Nor does a block made by another bank for the same text.
  RStringBankNoCase folding;
  RString foreign;
  folding.Intern(foreign, "Listed");
  RString extra = foreign;
  folding.ReleaseInterned(extra);  // the folding bank still holds it
  bank.ReleaseInterned(foreign);
  EXPECT_EQ(bank.Count(), 1);
  EXPECT_EQ(folding.Count(), 1);

  // A rehash moves entries but not the hash their blocks carry.
  bank.Rehash(63);
  bank.ReleaseInterned(listed);
  EXPECT_EQ(bank.Count(), 0);
}

TEST(StringBankTest, ReserveSizesTheTableAheadOfTheLoad) {
  RStringBank bank;
  EXPECT_EQ(bank.BucketCount(), 15);
  bank.Reserve(16384);
  EXPECT_EQ(bank.BucketCount(), 2047);
  bank.Rehash(31);
  EXPECT_EQ(bank.BucketCount(), 31);
}

TEST(StringBankTest, DestroyingABankReleasesItsReference) {
  RString survivor;
  {
    RStringBank bank;
    bank.Intern(survivor, "kept");
    EXPECT_EQ(survivor.BlockRefCount(), 2);
  }
  EXPECT_EQ(survivor.BlockRefCount(), 1);
  EXPECT_STREQ(survivor.CStr(), "kept");
}

// Threads intern, copy and release a small set of shared texts at once; when
// all let go, nothing of theirs may be left in the bank, and every holder of
// a text must have held the block the bank listed.
TEST(StringBankTest, ConcurrentInternAndReleaseLeaveTheBankEmpty) {
  const int before = TheStringBank().Count();
  constexpr int kThreads = 8;
  std::vector<std::string> texts;
  for (int i = 0; i < 12; ++i) texts.push_back("shared" + std::to_string(i));
  std::vector<std::thread> threads;
  std::vector<int> mismatches(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(t);
      std::vector<InternedString> held(6);
      for (int i = 0; i < 3000; ++i) {
        InternedString& slot = held[random() % held.size()];
        switch (random() % 4) {
          case 0:
            slot = texts[random() % texts.size()].c_str();
            break;
          case 1:
            slot = held[random() % held.size()];
            break;
          case 2:
            slot.Release();
            break;
          case 3: {
            const InternedString probe(texts[random() % texts.size()].c_str());
            for (const InternedString& other : held) {
              if (StrCmp(other.CStr(), probe.CStr()) == 0 && !(other == probe)) ++mismatches[t];
            }
            break;
          }
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(TheStringBank().Count(), before);
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
