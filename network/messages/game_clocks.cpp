#include "network/messages/game_clocks.h"

#include <bit>

namespace {

constexpr int32_t kTicksPerYear = 1'576'800'000;
constexpr int32_t kTicksPerDay = 4'320'000;
constexpr int32_t kTicksPerHour = 180'000;

void PutWord(uint32_t word, std::vector<uint8_t>& out) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

class WordReader {
 public:
  explicit WordReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  void Read(int32_t& value) {
    if (bytes_.size() - position_ < 4) return;
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = (word << 8) | bytes_[position_ + static_cast<size_t>(i)];
    position_ += 4;
    value = static_cast<int32_t>(word);
  }
  void Read(float& value) {
    int32_t bits = std::bit_cast<int32_t>(value);
    Read(bits);
    value = std::bit_cast<float>(bits);
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
};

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
  out.reserve(out.size() + clocks.size() * kGameClockWireSize);
  for (const GameClockRecord& clock : clocks) {
    PutWord(std::bit_cast<uint32_t>(clock.timeInYear), out);
    PutWord(static_cast<uint32_t>(clock.timeInYear32), out);
    PutWord(std::bit_cast<uint32_t>(clock.changeTime), out);
    PutWord(std::bit_cast<uint32_t>(clock.timeOfDay), out);
    PutWord(std::bit_cast<uint32_t>(clock.timeMultiplier), out);
    PutWord(static_cast<uint32_t>(clock.year), out);
  }
}

void ReadGameClocks(std::span<const uint8_t> bytes, GameClocks& clocks) {
  WordReader reader(bytes);
  for (GameClockRecord& clock : clocks) {
    reader.Read(clock.timeInYear);
    reader.Read(clock.timeInYear32);
    reader.Read(clock.changeTime);
    reader.Read(clock.timeOfDay);
    reader.Read(clock.timeMultiplier);
    reader.Read(clock.year);
  }
}
