#pragma once
// The doors found among one object's animated components while its
// geometry is collected: one record per animation source that moves a
// door, keyed by the source's index, with the door's components (sorted,
// each once), its phase and whether it counts as open. An open-addressing
// table with double hashing; it lives for one object.

#include <cstdint>
#include <vector>

namespace zrn {

struct NavMeshDoorSourceRecord {
  enum class Slot : uint8_t { kEmpty, kUsed, kDeleted };
  Slot slot = Slot::kEmpty;
  int32_t key = 0;
  std::vector<int32_t> components;
  float phase = 0.0f;
  bool open = false;
};

class NavMeshDoorSourceSet {
 public:
  NavMeshDoorSourceSet() = default;

  // The record of the source; null when there is none.
  NavMeshDoorSourceRecord* Find(int32_t key);
  // A new record with the component as its only member; a key already
  // held only gains the component.
  NavMeshDoorSourceRecord& Insert(int32_t key, float phase, bool open, int32_t component);
  // The component into the record's sorted members, once.
  static void AddComponent(NavMeshDoorSourceRecord& record, int32_t component);
  bool Remove(int32_t key);

  int32_t Count() const { return used_; }
  int32_t TableSize() const { return static_cast<int32_t>(slots_.size()); }
  // The used records in slot order.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const NavMeshDoorSourceRecord& record : slots_) {
      if (record.slot == NavMeshDoorSourceRecord::Slot::kUsed) visit(record);
    }
  }
  // Whether a component belongs to any door of the set.
  bool HoldsComponent(int32_t component) const;

 private:
  void Grow();
  // The slot of the key, or the first free slot on its probe path.
  int32_t Probe(int32_t key, bool forInsert) const;

  std::vector<NavMeshDoorSourceRecord> slots_;
  int32_t used_ = 0;
  int32_t deleted_ = 0;
};

}  // namespace zrn
