/*
 * Accumulates named totals for a character and moves them to and from a packed binary form.
 * Distance and time updates each add the change since a remembered reference, then move that
 * reference forward. Read and Write share one layout: two stored integers, a block size, then a
 * count and the name and total pairs.
 */
#include "core/character_statistics.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "core/central_economy.h"
#include "core/diagnostics.h"
#include "core/value_pack.h"

namespace {

// The smallest entry of a block: a one-byte empty name and a 4-byte total.
constexpr size_t kMinEntrySize = 1 + 4;

struct ReadEntry {
  std::string name;
  float total;
};

bool Refuse(const char* reason) {
  ErrF("Character statistics refused: %s", reason);
  return false;
}

}  // namespace

void CharacterStatistic::UpdateByPosition(const Vector3& point) {
  const float dx = point.x - lastPosition.x;
  const float dz = point.z - lastPosition.z;
  const float squared = dx * dx + dz * dz;
  // Only horizontal movement counts: going from (0, 0, 0) to (3, 10, 4) adds 5. Steps too small to
  // square to a normal float add nothing, yet the position still moves on.
  if (squared > FLT_MIN) total += std::sqrt(squared);
  lastPosition = point;
}

void CharacterStatistic::UpdateByTime() {
  const ICentralEconomy* const economy = GetCentralEconomy();
  // The reference stays as it was, so the next call with an economy adds the whole difference
  // since then.
  if (economy == nullptr) return;
  const float runningTotal = economy->GetRunningTotal();
  total += runningTotal - lastReferenceTotal;
  lastReferenceTotal = runningTotal;
}

CharacterStatistic* CharacterStatistics::Get(std::string_view name) {
  const auto found = records_.find(name);
  return found != records_.end() ? &found->second : nullptr;
}

const CharacterStatistic* CharacterStatistics::Get(std::string_view name) const {
  const auto found = records_.find(name);
  return found != records_.end() ? &found->second : nullptr;
}

CharacterStatistic* CharacterStatistics::Add(std::string_view name, float total) {
  if (name.size() > kMaxNameLength) return nullptr;
  // A name already present keeps its total; the argument only applies to a new record.
  const auto [position, added] = records_.try_emplace(std::string(name));
  if (added) {
    position->second.name = RString(position->first.c_str());
    position->second.total = total;
  }
  return &position->second;
}

bool CharacterStatistics::Read(ValuePackReader& reader) {
  int32_t stored[2];
  int32_t blockSize;
  if (!reader.ReadRawInt32(stored[0]) || !reader.ReadRawInt32(stored[1]) ||
      !reader.ReadRawInt32(blockSize)) {
    return Refuse("the header is cut short");
  }

  // Entries are collected here first, so a refused block leaves the statistics unchanged. A block
  // size of 0 is valid and means no entries.
  std::vector<ReadEntry> entries;
  if (blockSize != 0) {
    ValuePackReader block(nullptr, 0);
    if (blockSize < 0 || !reader.SubReader(static_cast<size_t>(blockSize), block)) {
      return Refuse("the block size exceeds the data");
    }
    int32_t count;
    if (!block.ReadRawInt32(count)) return Refuse("the entry count is missing");
    // Bounds the count before memory is reserved: with 10 bytes left, at most 10 / 5 = 2 entries
    // are accepted.
    if (count < 0 || static_cast<size_t>(count) > block.Remaining() / kMinEntrySize) {
      return Refuse("the entry count exceeds the block");
    }
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
      char name[kMaxNameLength + 1];
      float total;
      if (!block.ReadString(name, sizeof(name)))
        return Refuse("an entry name is malformed or too long");
      if (!block.ReadRawFloat(total)) return Refuse("an entry total is cut short");
      entries.push_back({name, total});
    }
    if (block.Remaining() != 0) return Refuse("the entries do not fill the block");
  }

  stored_[0] = stored[0];
  stored_[1] = stored[1];
  for (const ReadEntry& entry : entries) Add(entry.name, entry.total);
  return true;
}

void CharacterStatistics::Write(ValuePackWriter& writer) const {
  writer.WriteRawInt32(stored_[0]);
  writer.WriteRawInt32(stored_[1]);
  const size_t sizePosition = writer.Size();
  writer.WriteRawInt32(0);
  writer.WriteRawInt32(static_cast<int32_t>(records_.size()));
  for (const auto& [name, record] : records_) {
    writer.WriteString(name.data(), name.size());
    writer.WriteRawFloat(record.total);
  }
  // Fills in the placeholder now that the length is known. The size field's own 4 bytes are
  // excluded, so with no records the size is 4, the count alone.
  writer.PatchInt32(sizePosition, static_cast<int32_t>(writer.Size() - sizePosition - 4));
}
