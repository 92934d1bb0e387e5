#pragma once
// The world's two in-game clocks (the date and time of day) as the server
// sends them to its clients in ServerTime. Each clock travels as six raw
// 4-byte little-endian values, the first clock's then the second's: the
// time within the year, its whole ticks, the change not yet in ticks, the
// time of day, the time acceleration and the year.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class ValuePackReader;
class ValuePackWriter;

struct GameClockRecord {
  // Fraction of a 365-day year.
  float timeInYear = 0.0f;
  // Ticks of 1/50 s since the start of the year.
  int32_t timeInYear32 = 0;
  // Change not yet turned into ticks, in year fractions.
  float changeTime = 0.0f;
  // Fraction of the day.
  float timeOfDay = 0.0f;
  float timeMultiplier = 1.0f;
  int32_t year = 0;

  bool operator==(const GameClockRecord&) const = default;
};

using GameClocks = std::array<GameClockRecord, 2>;

inline constexpr size_t kGameClockWireSize = 24;
// A clock counts 365-day years in ticks of 1/50 s.
inline constexpr int32_t kGameClockTicksPerYear = 1'576'800'000;
inline constexpr int32_t kGameClockTicksPerDay = 4'320'000;
inline constexpr int32_t kGameClockTicksPerHour = 180'000;

// The date a world starts with, 08:00 of day 130 of 1985, on both clocks:
// what a process without a world sends.
GameClocks InitialGameClocks();

// One clock's 24 bytes.
void WriteGameClock(const GameClockRecord& clock, ValuePackWriter& out);
// Reads one clock; a value is read only while 4 bytes remain and a missing
// one keeps the clock's value. False once a value was missing.
bool ReadGameClock(ValuePackReader& in, GameClockRecord& clock);

// Appends both clocks to `out`.
void WriteGameClocks(const GameClocks& clocks, std::vector<uint8_t>& out);
// Reads both clocks in the order they were written. A value is read only
// while 4 bytes remain; a missing one keeps the clock's value, and bytes
// beyond the two records are not looked at.
void ReadGameClocks(std::span<const uint8_t> bytes, GameClocks& clocks);
