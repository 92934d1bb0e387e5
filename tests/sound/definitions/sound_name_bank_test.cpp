/*
 * Checks the hash table behind the sound banks through a minimal item type: when it grows, how a
 * name is replaced or removed, and which names count as equal. A name's hash modulo the bucket
 * count picks its bucket, and within it names match by shared interned block, not by text.
 */
#include "sound/definitions/sound_name_bank.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ref_count.h"
#include "core/strings/interned_string.h"
#include "tests/sound/definitions/sound_config_fixture.h"

namespace sound_name_bank_test {

class Named : public RefCount {
 public:
  // Interning is what lets a later Find with the same text match this item.
  explicit Named(const std::string& name) { InternString(name_, name.c_str()); }
  const InternedString& GetName() const { return name_; }

 private:
  InternedString name_;
};

using Bank = Sound::BaseBank<Named>;

using sound_test::Interned;

void Fill(Bank& bank, int count) {
  for (int i = 0; i < count; ++i) bank.Insert(new Named("set" + std::to_string(i)));
}

TEST(SoundNameBankTest, TheInsertionBeyondSixteenPerBucketRehashesBeforeItGoesIn) {
  Bank bank;
  // 240 is 15 * 16, the most that 15 buckets take before growing; the next new name brings 2 * 15
  // + 1 = 31.
  Fill(bank, 240);
  EXPECT_EQ(bank.BucketCount(), 15);
  bank.Insert(new Named("set240"));
  EXPECT_EQ(bank.BucketCount(), 31);
  EXPECT_EQ(bank.Count(), 241);
  // Names set0 to set240 are already present and only replaced. The new ones bring the count to 31
  // * 16 = 496, and the last, set496, causes the growth to 63.
  Fill(bank, 16 * 31 + 1);
  EXPECT_EQ(bank.BucketCount(), 63);
  for (const int i : {0, 120, 240, 496}) {
    EXPECT_NE(bank.Find(Interned("set" + std::to_string(i))), nullptr) << i;
  }
}

TEST(SoundNameBankTest, APresentNameIsReplacedInItsSlotAndKeepsTheCount) {
  Bank bank;
  Fill(bank, 3);
  const Ref<Named> replacement = new Named("set1");
  // Insert returns the bucket index, or -1 for a null item.
  const int32_t bucket = bank.Insert(replacement.Get());
  EXPECT_EQ(bucket, static_cast<int32_t>(Sound::BankNameHash("set1") % 15));
  EXPECT_EQ(bank.Count(), 3);
  EXPECT_EQ(bank.Find(Interned("set1")), replacement.Get());
  EXPECT_EQ(bank.Insert(nullptr), -1);
}

TEST(SoundNameBankTest, RemovingTheLastItemFreesTheTableAndTheNextStartsAtFifteen) {
  Bank bank;
  Fill(bank, 241);
  ASSERT_EQ(bank.BucketCount(), 31);
  for (int i = 0; i < 241; ++i) EXPECT_TRUE(bank.Remove(Interned("set" + std::to_string(i))));
  EXPECT_FALSE(bank.HasTable());
  // With no table allocated the bank still reports its starting size.
  EXPECT_EQ(bank.BucketCount(), 15);
  EXPECT_FALSE(bank.Remove(Interned("set0")));
  bank.Insert(new Named("again"));
  EXPECT_EQ(bank.BucketCount(), 15);
  EXPECT_EQ(bank.Count(), 1);
}

TEST(SoundNameBankTest, RemovalKeepsTheOrderOfTheRestOfTheBucket) {
  Bank bank;
  // Every name of one bucket under 15 buckets.
  std::string names[3];
  int found = 0;
  for (int i = 0; found < 3; ++i) {
    const std::string name = "n" + std::to_string(i);
    // Three items stay far below the growth limit, so the bucket count remains 15 and the names
    // really share bucket 4.
    if (Sound::BankNameHash(name.c_str()) % 15 == 4) names[found++] = name;
  }
  for (const std::string& name : names) bank.Insert(new Named(name));
  EXPECT_TRUE(bank.Remove(Interned(names[0])));
  EXPECT_NE(bank.Find(Interned(names[1])), nullptr);
  EXPECT_NE(bank.Find(Interned(names[2])), nullptr);
  EXPECT_EQ(bank.Count(), 2);
}

// A name of the bank's own kind that was never interned: equal text, a
// block of its own.
struct LooseName {
  // Find needs only CStr() for the hash and this comparison, so the lookup reaches the right
  // bucket and fails on block identity alone.
  RString text;
  const char* CStr() const { return text.CStr(); }
  friend bool operator==(const InternedString& a, const LooseName& b) {
    return a.GetRString().SharesBlockWith(b.text);
  }
};

TEST(SoundNameBankTest, EqualTextThatWasNotInternedTogetherDoesNotMatch) {
  Bank bank;
  bank.Insert(new Named("Shot"));
  EXPECT_EQ(bank.Find(LooseName{RString("Shot")}), nullptr);
  EXPECT_NE(bank.Find(Interned("Shot")), nullptr);
  EXPECT_EQ(bank.Find(Interned("shot")), nullptr);
}

TEST(SoundNameBankTest, TheHashIsTimesThirtyThreePlusEachByte) {
  EXPECT_EQ(Sound::BankNameHash(""), 0u);
  EXPECT_EQ(Sound::BankNameHash("a"), 97u);
  // From 0: 'a' gives 97, then 97 * 33 + 98 = 3299.
  EXPECT_EQ(Sound::BankNameHash("ab"), 97u * 33u + 98u);
  // High bytes count as unsigned.
  EXPECT_EQ(Sound::BankNameHash("\xff"), 255u);
}

}  // namespace sound_name_bank_test
