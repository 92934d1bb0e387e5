/*
 * Checks a compact byte format for texts, the statistics container that is written in it, and the
 * updates of a single statistic. Helpers assemble the expected or damaged bytes by hand, so
 * writing and reading are each held to the layout and not just to one another. A block holds two
 * stored values, a byte size, a record count and then name and total per record. The last tests
 * feed positions and economy time to one record and follow its total.
 */
#include "core/character_statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/central_economy.h"
#include "core/value_pack.h"
#include "tests/support/recording_frame_functions.h"

namespace {

using vorn::test::RecordingFrameFunctions;
using vorn::test::Slot;

using Bytes = std::vector<uint8_t>;

// Returns a copy, which the overload below depends on because its writer is gone when it returns.
Bytes Written(const ValuePackWriter& writer) {
  return Bytes(writer.Data(), writer.Data() + writer.Size());
}

Bytes Written(const CharacterStatistics& statistics) {
  ValuePackWriter writer;
  statistics.Write(writer);
  return Written(writer);
}

void Append(Bytes& bytes, std::initializer_list<int> values) {
  for (int value : values) bytes.push_back(static_cast<uint8_t>(value));
}

// Writes the low byte first whatever the host's byte order: 11 becomes 0B 00 00 00. The cast to
// unsigned makes the shifts well defined for negative values, so -1 gives four FF bytes.
void AppendInt32(Bytes& bytes, int32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

TEST(ValuePackTest, TextsTakeTheShortestHeaderAndReadBack) {
  // Up to 31, the length sits in the low five bits of the first byte: 5 gives 0xA5 and 31 gives
  // 0xBF. Above that, 0xD4, 0xD5 and 0xD6 announce a length of one, two or four bytes, low byte
  // first, so 256 is D5 00 01. The boundary lengths on both sides of each step are listed.
  const struct {
    size_t length;
    Bytes header;
  } cases[] = {
      {0, {0xA0}},
      {5, {0xA5}},
      {31, {0xBF}},
      {32, {0xD4, 32}},
      {255, {0xD4, 0xFF}},
      {256, {0xD5, 0x00, 0x01}},
      {65535, {0xD5, 0xFF, 0xFF}},
      {65536, {0xD6, 0x00, 0x00, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    const std::string text(c.length, 'x');
    ValuePackWriter writer;
    writer.WriteString(text.data(), text.size());
    const Bytes bytes = Written(writer);
    ASSERT_EQ(bytes.size(), c.header.size() + c.length) << c.length;
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.header.size())), c.header)
        << c.length;

    // One byte more than the text, for the terminating zero. The question marks would show in the
    // comparison if that zero were not written.
    std::string back(c.length + 1, '?');
    ValuePackReader reader(bytes.data(), bytes.size());
    ASSERT_TRUE(reader.ReadString(back.data(), back.size())) << c.length;
    EXPECT_EQ(std::string(back.c_str()), text);
    EXPECT_EQ(reader.Remaining(), 0u);

    // One byte less of room, or one byte less of data, and the read fails
    // without moving.
    ValuePackReader tight(bytes.data(), bytes.size());
    // Room for the characters but not for their terminating zero.
    EXPECT_FALSE(tight.ReadString(back.data(), c.length)) << c.length;
    EXPECT_EQ(tight.Position(), 0u);
    // For the empty text this takes away the header byte itself, leaving no data at all.
    ValuePackReader cut(bytes.data(), bytes.size() - 1);
    EXPECT_FALSE(cut.ReadString(back.data(), back.size())) << c.length;
    EXPECT_EQ(cut.Position(), 0u);
  }
}

TEST(CharacterStatisticsTest, WritesTheDocumentedLayout) {
  CharacterStatistics statistics;
  statistics.SetStoredValue(0, 1);
  statistics.SetStoredValue(1, 2);
  statistics.Add("ab", 1.0f);

  Bytes expected;
  AppendInt32(expected, 1);
  AppendInt32(expected, 2);
  // The count takes 4 bytes, the name 3 (one header byte and two letters) and the total 4, so the
  // size is 11. The size does not include itself.
  AppendInt32(expected, 4 + 3 + 4);  // the bytes after the size
  AppendInt32(expected, 1);
  // 00 00 80 3F is 1.0 as a 32-bit float, low byte first.
  Append(expected, {0xA2, 'a', 'b', 0x00, 0x00, 0x80, 0x3F});
  EXPECT_EQ(Written(statistics), expected);

  CharacterStatistics empty;
  Bytes expectedEmpty;
  // Stored values that were not set are written as -1. The size is 4 and not 0, because the count
  // of zero belongs to the block.
  AppendInt32(expectedEmpty, -1);
  AppendInt32(expectedEmpty, -1);
  AppendInt32(expectedEmpty, 4);
  AppendInt32(expectedEmpty, 0);
  EXPECT_EQ(Written(empty), expectedEmpty);
}

TEST(CharacterStatisticsTest, RoundTripsThroughTheCompactForm) {
  CharacterStatistics original;
  original.SetStoredValue(0, 17);
  original.SetStoredValue(1, -5);
  const std::string longest(CharacterStatistics::kMaxNameLength, 'n');
  original.Add("distanceWalked", 1234.5f);
  original.Add("timeSurvived", -0.25f);
  original.Add(std::string(40, 'm'), 3.0f);  // a length past the one-byte header
  original.Add(longest, 7.0f);
  original.Add("", 9.0f);
  const Bytes bytes = Written(original);

  CharacterStatistics copy;
  ValuePackReader reader(bytes.data(), bytes.size());
  ASSERT_TRUE(copy.Read(reader));
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_EQ(copy.GetStoredValue(0), 17);
  EXPECT_EQ(copy.GetStoredValue(1), -5);
  ASSERT_EQ(copy.Size(), 5);
  for (const char* name : {"distanceWalked", "timeSurvived", ""}) {
    ASSERT_NE(copy.Get(name), nullptr) << name;
    EXPECT_EQ(copy.Get(name)->total, original.Get(name)->total) << name;
    EXPECT_STREQ(copy.Get(name)->name.CStr(), name);
  }
  ASSERT_NE(copy.Get(longest), nullptr);
  EXPECT_EQ(copy.Get(longest)->total, 7.0f);
  // Writing the copy again must give the same bytes, which also covers the order of the records
  // and the name of 40 letters not looked up above.
  EXPECT_EQ(Written(copy), bytes);
}

TEST(CharacterStatisticsTest, ReadingKeepsRecordsAlreadyPresentAndAcceptsAnEmptyBlock) {
  CharacterStatistics source;
  source.Add("distance", 9.0f);
  source.Add("kills", 2.0f);
  const Bytes bytes = Written(source);

  CharacterStatistics target;
  target.Add("distance", 5.0f);
  ValuePackReader reader(bytes.data(), bytes.size());
  ASSERT_TRUE(target.Read(reader));
  // The record already there wins: distance stays 5, neither replaced by 9 nor summed to 14. Only
  // the unknown kills is added.
  EXPECT_EQ(target.Get("distance")->total, 5.0f);
  EXPECT_EQ(target.Get("kills")->total, 2.0f);

  Bytes noBlock;
  AppendInt32(noBlock, 8);
  AppendInt32(noBlock, 9);
  // Size 0 means that not even a count follows. The stored values are still taken over and the two
  // records stay.
  AppendInt32(noBlock, 0);
  ValuePackReader emptyReader(noBlock.data(), noBlock.size());
  ASSERT_TRUE(target.Read(emptyReader));
  EXPECT_EQ(target.GetStoredValue(0), 8);
  EXPECT_EQ(target.GetStoredValue(1), 9);
  EXPECT_EQ(target.Size(), 2);
}

// A header of stored values 4 and 5, then the block as given.
Bytes WithHeader(int32_t blockSize, const Bytes& block) {
  Bytes bytes;
  AppendInt32(bytes, 4);
  AppendInt32(bytes, 5);
  AppendInt32(bytes, blockSize);
  bytes.insert(bytes.end(), block.begin(), block.end());
  return bytes;
}

// The count is given apart from the entries, so a case can claim more records than the bytes hold.
Bytes Block(int32_t count, std::initializer_list<int> entries) {
  Bytes block;
  AppendInt32(block, count);
  Append(block, entries);
  return block;
}

// Built by hand because Add refuses a name above the limit. The length goes into the single byte
// after 0xD4, so it must not exceed 255.
Bytes NameOfLength(size_t length) {
  Bytes block;
  AppendInt32(block, 1);
  Append(block, {0xD4, static_cast<int>(length)});
  block.insert(block.end(), length, 'x');
  Append(block, {0, 0, 0, 0});
  return block;
}

TEST(CharacterStatisticsTest, MalformedInputIsRefusedAndChangesNothing) {
  // Ten bytes: 4 for the count, 2 for the name and 4 for the total. The cases that declare a size
  // of 10 keep this shape and damage one part of it.
  const Bytes okEntry = Block(1, {0xA1, 'a', 0, 0, 0x80, 0x3F});
  const Bytes longName = NameOfLength(CharacterStatistics::kMaxNameLength + 1);
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"header cut short", Bytes{1, 0, 0, 0, 2, 0, 0}},
      {"no block size", Bytes{1, 0, 0, 0, 2, 0, 0, 0}},
      {"negative block size", WithHeader(-4, okEntry)},
      {"block size past the data", WithHeader(static_cast<int32_t>(okEntry.size()) + 1, okEntry)},
      {"huge block size", WithHeader(0x7FFFFFFF, okEntry)},
      {"block too small for the count", WithHeader(3, okEntry)},
      {"negative count", WithHeader(10, Block(-1, {0xA1, 'a', 0, 0, 0, 0}))},
      {"count beyond the block", WithHeader(10, Block(2, {0xA1, 'a', 0, 0, 0, 0}))},
      {"huge count", WithHeader(10, Block(0x7FFFFFFF, {0xA1, 'a', 0, 0, 0, 0}))},
      {"name longer than allowed", WithHeader(static_cast<int32_t>(longName.size()), longName)},
      {"name bytes past the block", WithHeader(10, Block(1, {0xBF, 'a', 0, 0, 0, 0}))},
      {"32-bit name length past the block",
       WithHeader(13, Block(1, {0xD6, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}))},
      {"not a text", WithHeader(10, Block(1, {0x12, 'a', 0, 0, 0, 0}))},
      {"total cut short", WithHeader(9, Block(1, {0xA1, 'a', 0, 0, 0}))},
      {"bytes left in the block", WithHeader(static_cast<int32_t>(okEntry.size()) + 1,
                                             [&] {
                                               // The spare byte lies inside the declared size, so
                                               // this case fails only because a block must be used
                                               // up exactly.
                                               Bytes b = okEntry;
                                               b.push_back(0);
                                               return b;
                                             }())},
  };

  // The block with the longest allowed name still reads.
  const Bytes longestName = NameOfLength(CharacterStatistics::kMaxNameLength);
  {
    // One character shorter than the refused name and otherwise built the same way, so the refusal
    // comes from the limit and not from the layout.
    CharacterStatistics statistics;
    const Bytes bytes = WithHeader(static_cast<int32_t>(longestName.size()), longestName);
    ValuePackReader reader(bytes.data(), bytes.size());
    EXPECT_TRUE(statistics.Read(reader));
    EXPECT_EQ(statistics.Size(), 1);
  }

  for (const auto& c : cases) {
    RecordingFrameFunctions recorder;
    CharacterStatistics statistics;
    statistics.Add("kept", 1.0f);
    ValuePackReader reader(c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(statistics.Read(reader)) << c.what;
    // Most cases carry the valid stored values 4 and 5 ahead of a bad block. Finding -1 and only
    // the kept record afterwards shows that nothing is applied until the whole block has been
    // read.
    EXPECT_EQ(statistics.Size(), 1) << c.what;
    EXPECT_EQ(statistics.GetStoredValue(0), -1) << c.what;
    EXPECT_EQ(statistics.GetStoredValue(1), -1) << c.what;
    EXPECT_TRUE(recorder.Contains(Slot::ErrF, "Character statistics refused")) << c.what;
  }
}

TEST(CharacterStatisticsTest, AddRefusesNamesTheCompactFormCannotCarry) {
  CharacterStatistics statistics;
  EXPECT_EQ(statistics.Add(std::string(CharacterStatistics::kMaxNameLength + 1, 'x')), nullptr);
  CharacterStatistic* const first = statistics.Add("distance", 3.0f);
  ASSERT_NE(first, nullptr);
  // Adding a name twice gives back the existing record and ignores the new starting total of 8.
  EXPECT_EQ(statistics.Add("distance", 8.0f), first);
  EXPECT_EQ(first->total, 3.0f);
  EXPECT_EQ(statistics.Get("Distance"), nullptr);  // names are exact
  EXPECT_EQ(statistics.Get("distance"), first);
}

TEST(CharacterStatisticsTest, PositionUpdatesAddHorizontalDistanceOnly) {
  CharacterStatistic record;
  // A fresh record measures from x 0 and z 0, so this adds the root of 9 + 16, which is 5. The
  // height of 100 is not counted but is kept in lastPosition.
  record.UpdateByPosition(Vector3(3.0f, 100.0f, 4.0f));
  EXPECT_FLOAT_EQ(record.total, 5.0f);
  EXPECT_EQ(record.lastPosition, Vector3(3.0f, 100.0f, 4.0f));

  // A move too small to measure adds nothing but still becomes the last
  // position.
  record.UpdateByPosition(Vector3(3.0f + 1e-20f, 0.0f, 4.0f));
  // In float, 3 + 1e-20 is 3 again, so the horizontal move is zero; the drop in height from 100 to
  // 0 adds nothing either.
  EXPECT_FLOAT_EQ(record.total, 5.0f);
  EXPECT_EQ(record.lastPosition.y, 0.0f);

  // x stays the same and z goes from 4 to -2, which adds 6 to the 5 so far.
  record.UpdateByPosition(Vector3(3.0f, 0.0f, -2.0f));
  EXPECT_FLOAT_EQ(record.total, 11.0f);
}

// Lets the test set the economy's running time directly through total.
class FixedEconomy final : public ICentralEconomy {
 public:
  float GetRunningTotal() const override { return total; }
  float total = 0.0f;
};

// Installs an economy for the length of a scope and puts the previous one back, also when a failed
// ASSERT leaves the test early. It does not own the economy, which has to outlive it.
class InstalledEconomy {
 public:
  explicit InstalledEconomy(ICentralEconomy* economy) : previous_(GetCentralEconomy()) {
    SetCentralEconomy(economy);
  }
  ~InstalledEconomy() { SetCentralEconomy(previous_); }

 private:
  ICentralEconomy* previous_;
};

TEST(CharacterStatisticsTest, TimeUpdatesAddTheEconomyTimeSinceTheLastUpdate) {
  CharacterStatistic record;
  {
    const InstalledEconomy none(nullptr);
    record.UpdateByTime();
    EXPECT_EQ(record.total, 0.0f);
  }
  FixedEconomy economy;
  // Declared after economy and so destroyed before it, which keeps the global pointer from
  // outliving the object.
  const InstalledEconomy installed(&economy);
  economy.total = 10.0f;
  record.UpdateByTime();
  EXPECT_FLOAT_EQ(record.total, 10.0f);
  economy.total = 25.0f;
  record.UpdateByTime();
  // Only the time since the last update is added: 25 - 10 = 15 on top of 10. Adding the running
  // total itself would give 35.
  EXPECT_FLOAT_EQ(record.total, 25.0f);
  EXPECT_FLOAT_EQ(record.lastReferenceTotal, 25.0f);
  // The economy's time has not moved since the last update, so repeating it changes nothing.
  record.UpdateByTime();
  EXPECT_FLOAT_EQ(record.total, 25.0f);
}

}  // namespace
