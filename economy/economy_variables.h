#pragma once
// The economy's global variables (QueueTimeSameServer and the like) as the
// back end's initial data or the offline globals file give them: a
// temporary table keyed by name without regard to letter case, handed to the
// parts of the economy that read their settings and then discarded. Open
// addressing with double hashing: home h mod capacity, step (2h + 1) mod
// capacity, with h the 37-hash of the lower-case name.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ValuePackReader;

struct EconomyVariable {
  enum Kind : int32_t { kInt = 0, kFloat = 1, kString = 2 };
  Kind kind = kInt;
  int32_t intValue = 0;
  float floatValue = 0.0f;
  std::string text;
  std::string name;
};

class EconomyVariables {
 public:
  // False, and nothing stored, when the name is present.
  bool Insert(std::string_view name, std::unique_ptr<EconomyVariable> entry);
  const EconomyVariable* Find(std::string_view name) const;
  // The value of an integer entry of that name, else fallback.
  int32_t GetInt(std::string_view name, int32_t fallback) const;
  // Reads a raw int32 count, then per entry a tagged name and a value: an
  // integer, a float, or a string header followed by the complete string.
  // Entries of other single-value kinds are skipped. False when the stream
  // is cut or malformed (a count larger than half the bytes left, a
  // container as a value); the entries read before stay.
  [[nodiscard]] bool Read(ValuePackReader& reader);
  // Empties every slot, keeping the slot array.
  void Clear();
  // Empties and frees the slots.
  void Destroy();

  uint32_t Capacity() const { return static_cast<uint32_t>(slots_.size()); }
  uint32_t Used() const { return used_; }

 private:
  enum class SlotState : int32_t { kEmpty = 0, kUsed = 1, kDeleted = 2 };
  struct Slot {
    SlotState state = SlotState::kEmpty;
    std::unique_ptr<EconomyVariable> entry;
  };

  void Rehash(uint32_t capacity);
  // The used slot holding name, or -1.
  int64_t SlotOf(std::string_view name) const;

  std::vector<Slot> slots_;
  uint32_t used_ = 0;
  uint32_t deleted_ = 0;
};
