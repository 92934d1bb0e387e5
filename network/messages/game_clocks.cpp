/*
 * Builds the starting value of the two in-game clocks and packs and unpacks them as raw values;
 * nothing in the bytes labels a value, so writer and reader must go through the six in the same
 * order.
 */
#include "network/messages/game_clocks.h"

#include "core/value_pack.h"

GameClocks InitialGameClocks() {
  GameClockRecord clock;
  // 130 * 4,320,000 + 8 * 180,000 = 563,040,000 ticks, about 0.357 of the year's 1,576,800,000;
  // the division is in double because a float cannot hold every count this large.
  clock.timeInYear32 = 130 * kGameClockTicksPerDay + 8 * kGameClockTicksPerHour;
  clock.timeInYear =
      static_cast<float>(static_cast<double>(clock.timeInYear32) / kGameClockTicksPerYear);
  clock.timeOfDay = static_cast<float>(8.0 / 24.0);
  clock.year = 1985;
  return {clock, clock};
}

void WriteGameClock(const GameClockRecord& clock, ValuePackWriter& out) {
  out.WriteRawFloat(clock.timeInYear);
  out.WriteRawInt32(clock.timeInYear32);
  out.WriteRawFloat(clock.changeTime);
  out.WriteRawFloat(clock.timeOfDay);
  out.WriteRawFloat(clock.timeMultiplier);
  out.WriteRawInt32(clock.year);
}

bool ReadGameClock(ValuePackReader& in, GameClockRecord& clock) {
  // Once a value is missing, every later one is too: the clock keeps them.
  return in.ReadRawFloat(clock.timeInYear) && in.ReadRawInt32(clock.timeInYear32) &&
         in.ReadRawFloat(clock.changeTime) && in.ReadRawFloat(clock.timeOfDay) &&
         in.ReadRawFloat(clock.timeMultiplier) && in.ReadRawInt32(clock.year);
}

void WriteGameClocks(const GameClocks& clocks, std::vector<uint8_t>& out) {
  ValuePackWriter writer;
  for (const GameClockRecord& clock : clocks) WriteGameClock(clock, writer);
  out.insert(out.end(), writer.Data(), writer.Data() + writer.Size());
}

void ReadGameClocks(std::span<const uint8_t> bytes, GameClocks& clocks) {
  ValuePackReader reader(bytes.data(), bytes.size());
  for (GameClockRecord& clock : clocks) {
    // Given 28 bytes, the first clock is filled and the second gets only its timeInYear.
    if (!ReadGameClock(reader, clock)) return;
  }
}
