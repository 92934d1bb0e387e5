#include "network/messages/game_clocks.h"

#include "core/value_pack.h"

namespace {

constexpr int32_t kTicksPerYear = 1'576'800'000;
constexpr int32_t kTicksPerDay = 4'320'000;
constexpr int32_t kTicksPerHour = 180'000;

}  // namespace

GameClocks InitialGameClocks() {
  GameClockRecord clock;
  clock.timeInYear32 = 130 * kTicksPerDay + 8 * kTicksPerHour;
  clock.timeInYear = static_cast<float>(static_cast<double>(clock.timeInYear32) / kTicksPerYear);
  clock.timeOfDay = static_cast<float>(8.0 / 24.0);
  clock.year = 1985;
  return {clock, clock};
}

void WriteGameClocks(const GameClocks& clocks, std::vector<uint8_t>& out) {
  ValuePackWriter writer;
  for (const GameClockRecord& clock : clocks) {
    writer.WriteRawFloat(clock.timeInYear);
    writer.WriteRawInt32(clock.timeInYear32);
    writer.WriteRawFloat(clock.changeTime);
    writer.WriteRawFloat(clock.timeOfDay);
    writer.WriteRawFloat(clock.timeMultiplier);
    writer.WriteRawInt32(clock.year);
  }
  out.insert(out.end(), writer.Data(), writer.Data() + writer.Size());
}

void ReadGameClocks(std::span<const uint8_t> bytes, GameClocks& clocks) {
  // Once a value is missing, every later one is too: the clocks keep theirs.
  ValuePackReader reader(bytes.data(), bytes.size());
  for (GameClockRecord& clock : clocks) {
    if (!reader.ReadRawFloat(clock.timeInYear) || !reader.ReadRawInt32(clock.timeInYear32) ||
        !reader.ReadRawFloat(clock.changeTime) || !reader.ReadRawFloat(clock.timeOfDay) ||
        !reader.ReadRawFloat(clock.timeMultiplier) || !reader.ReadRawInt32(clock.year)) {
      return;
    }
  }
}
