#pragma once
// What a human character on the animation graph does with the item in its
// hands: the anim set instance and the behaviour of each item class, found
// through an index by class name, and a default entry for every other
// item.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>


inline constexpr int kHumanStanceCount = 6;

struct HumanItemBehaviorCfg {
  int32_t m_iStanceMask = 255;
  std::array<int32_t, kHumanStanceCount> m_StanceMovements{-1, -1, -1, -1, -1, -1};
  std::array<float, kHumanStanceCount> m_StanceRaisedXAimOffsets{};
  std::array<float, kHumanStanceCount> m_StanceRaisedYAimOffsets{};
  int32_t m_iPerItemCameraUserData = -1;
};

struct HumanItemBehaviourEntry {
  std::string itemClass;
  std::string animInstance;
  HumanItemBehaviorCfg behaviour;
};

// The hash of the index: hash = byte (signed) + hash x 37 over the bytes.
uint32_t HumanItemClassHash(std::string_view name);

// An open-addressing map from item class name to entry position.
class HumanItemBehaviourIndex {
 public:
  enum class SlotState : uint8_t { kEmpty = 0, kUsed = 1, kDeleted = 2 };
  struct Slot {
    SlotState state = SlotState::kEmpty;
    std::string key;
    int32_t index = -1;
  };

  // False, with nothing stored, when the key is already there.
  bool Insert(std::string_view key, int32_t index);
  // -1 when absent.
  int32_t Find(std::string_view key) const;
  // Every slot empty; the size is kept.
  void Clear();

  size_t Size() const { return slots_.size(); }
  uint32_t Used() const { return used_; }
  uint32_t Deleted() const { return deleted_; }

 private:
  void Rebuild(size_t size);

  std::vector<Slot> slots_;
  uint32_t used_ = 0;
  uint32_t deleted_ = 0;
};

class HumanItemBehaviourTable {
 public:
  // Entries beyond this are refused; the table comes from configuration
  // and scripts.
  static constexpr size_t kMaxEntries = 1024;

  // The new entry's position, -1 when the table is full. A class already
  // indexed keeps pointing at its first entry.
  int32_t Add(std::string_view itemClass, std::string_view animInstance, const HumanItemBehaviorCfg& behaviour);
  void Reset();
  void SetDefault(const char* animInstance, const HumanItemBehaviorCfg& behaviour);
  // The entry of the first class of the chain (most derived first) that
  // is indexed, else the default entry.
  template <typename ClassChain>
  const HumanItemBehaviourEntry& Find(const ClassChain& classes) const {
    for (const auto& name : classes) {
      const int32_t found = index_.Find(std::string_view(name));
      if (found >= 0) return entries_[static_cast<size_t>(found)];
    }
    return default_;
  }
  const HumanItemBehaviourEntry* FindClass(std::string_view itemClass) const {
    const int32_t found = index_.Find(itemClass);
    return found >= 0 ? &entries_[static_cast<size_t>(found)] : nullptr;
  }
  void Reserve(size_t count) { entries_.reserve(std::min(count, kMaxEntries)); }

  const std::vector<HumanItemBehaviourEntry>& Entries() const { return entries_; }
  const HumanItemBehaviourEntry& Default() const { return default_; }
  const HumanItemBehaviourIndex& Index() const { return index_; }

 private:
  std::vector<HumanItemBehaviourEntry> entries_;
  HumanItemBehaviourIndex index_;
  HumanItemBehaviourEntry default_;
};
