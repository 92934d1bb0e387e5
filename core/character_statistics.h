#pragma once
// An early piece of the player subsystem: the statistics record that a
// character will own, placed in core so the base services that serialise it
// can be built and tested first. When characters exist this record moves
// beside them; its message form stays as it is.
//
// The named statistics a character accumulates (distance travelled, time
// played, ...), and their compact form in messages and saves.
//
// Not guarded: the character that owns the statistics serialises access.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/math/vector3.h"
#include "core/strings/rstring.h"

class ValuePackReader;
class ValuePackWriter;

struct CharacterStatistic {
  RString name;
  float total = 0.0f;
  // The economy's running total when the statistic was last advanced by time.
  float lastReferenceTotal = 0.0f;
  Vector3 lastPosition;

  // Adds the horizontal distance from the last position and makes the point
  // the last position.
  void UpdateByPosition(const Vector3& point);
  // Adds the economy time passed since the last update; nothing while no
  // economy is installed.
  void UpdateByTime();
};

class CharacterStatistics {
 public:
  static constexpr size_t kMaxNameLength = 63;

  CharacterStatistics() = default;
  CharacterStatistics(const CharacterStatistics&) = delete;
  CharacterStatistics& operator=(const CharacterStatistics&) = delete;

  // The statistic of exactly that name, or null.
  CharacterStatistic* Get(std::string_view name);
  const CharacterStatistic* Get(std::string_view name) const;
  // A new statistic with that total; a name already present keeps its
  // record, which is returned unchanged. Null for a name longer than
  // kMaxNameLength, which the compact form could not carry back.
  CharacterStatistic* Add(std::string_view name, float total = 0.0f);
  int Size() const { return static_cast<int>(records_.size()); }

  // Two values the owner keeps beside the statistics; -1 until set.
  int32_t GetStoredValue(int index) const { return stored_[index & 1]; }
  void SetStoredValue(int index, int32_t value) { stored_[index & 1] = value; }

  // Reads the stored values and a block of statistics, adding those not yet
  // present. A truncated or malformed block is refused with an error message
  // and changes nothing.
  [[nodiscard]] bool Read(ValuePackReader& reader);
  void Write(ValuePackWriter& writer) const;

 private:
  std::map<std::string, CharacterStatistic, std::less<>> records_;
  int32_t stored_[2] = {-1, -1};
};
