// The world's two clocks as the ServerTime message carries them.
#include "network/messages/game_clocks.h"

#include <gtest/gtest.h>

#include <vector>

namespace game_clocks_test {

// The two clocks differ in every field, so a swap of the clocks cannot go unnoticed.
GameClocks TwoDifferentClocks() {
  GameClocks clocks;
  clocks[0] = {0.25f, 394'200'000, -1.5e-9f, 0.5f, 2.0f, 2004};
  clocks[1] = {0.75f, 1'182'600'000, 3.0e-9f, 0.125f, 0.5f, -7};
  return clocks;
}

TEST(GameClocksWire, BothClocksGoOutAsSixLittleEndianValuesEachAndComeBack) {
  const GameClocks sent = TwoDifferentClocks();
  std::vector<uint8_t> bytes;
  WriteGameClocks(sent, bytes);
  // A record is six values of 4 bytes, 24 in all. The ticks come second, at byte 4: 394,200,000 is
  // 0x177F03C0, stored from its lowest byte.
  ASSERT_EQ(bytes.size(), 2 * kGameClockWireSize);
  // The first clock's ticks, then its year at the end of its record.
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8)),
            (std::vector<uint8_t>{0xC0, 0x03, 0x7F, 0x17}));
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 20, bytes.begin() + 24)),
            (std::vector<uint8_t>{0xD4, 0x07, 0x00, 0x00}));
  // The second record starts at 24 and its year at 24 + 20 = 44. As -7 is 0xFFFFFFF9, the lowest
  // byte is 0xF9.
  EXPECT_EQ(bytes[44], 0xF9);  // the second clock's year, -7

  GameClocks received = InitialGameClocks();
  ReadGameClocks(bytes, received);
  EXPECT_EQ(received, sent);
}

TEST(GameClocksWire, ACutRecordSetsOnlyTheValuesItHolds) {
  const GameClocks sent = TwoDifferentClocks();
  std::vector<uint8_t> bytes;
  WriteGameClocks(sent, bytes);
  const GameClocks before = InitialGameClocks();
  struct Case {
    size_t length;
    // Whole 4-byte values that fit: 11 bytes hold 2, and 30 bytes hold all six of the first clock
    // and one of the second.
    int valuesSet;
  } const cases[] = {{0, 0}, {3, 0}, {8, 2}, {11, 2}, {24, 6}, {30, 7}, {48, 12}};
  for (const Case& c : cases) {
    GameClocks received = before;
    ReadGameClocks(std::span(bytes.data(), c.length), received);
    GameClocks expected = before;
    const auto take = [&](int index, auto GameClockRecord::*member) {
      // Values are numbered through both clocks, so index 6 is the second clock's timeInYear.
      // Those beyond valuesSet keep what was there before.
      if (index < c.valuesSet) expected[index / 6].*member = sent[index / 6].*member;
    };
    for (int clock = 0; clock < 2; ++clock) {
      take(clock * 6 + 0, &GameClockRecord::timeInYear);
      take(clock * 6 + 1, &GameClockRecord::timeInYear32);
      take(clock * 6 + 2, &GameClockRecord::changeTime);
      take(clock * 6 + 3, &GameClockRecord::timeOfDay);
      take(clock * 6 + 4, &GameClockRecord::timeMultiplier);
      take(clock * 6 + 5, &GameClockRecord::year);
    }
    EXPECT_EQ(received, expected) << c.length << " bytes";
  }
  // Bytes beyond the two records are not read.
  bytes.resize(bytes.size() + 5, 0xFF);
  GameClocks received = before;
  ReadGameClocks(bytes, received);
  EXPECT_EQ(received, sent);
}

TEST(GameClocksWire, AProcessWithoutAWorldSendsEightOClockOfDay130Of1985) {
  const GameClocks clocks = InitialGameClocks();
  EXPECT_EQ(clocks[0], clocks[1]);
  EXPECT_EQ(clocks[0].year, 1985);
  // A day has 4,320,000 ticks and an hour 180,000, which gives 563,040,000. Eight of 24 hours is
  // the third of a day expected below.
  EXPECT_EQ(clocks[0].timeInYear32, 130 * 4'320'000 + 8 * 180'000);
  EXPECT_FLOAT_EQ(clocks[0].timeOfDay, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(clocks[0].timeMultiplier, 1.0f);
}

}  // namespace game_clocks_test
