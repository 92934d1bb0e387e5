#pragma once
// The World's list of the locations mission scripts created (or a saved
// game brought back), in insertion order. Emptied when the World resets;
// saved with the World as "Locations", each element numbered -1 - its
// index first, which is how saved references find it again.

#include <cstdint>
#include <span>
#include <unordered_set>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "core/ref_count.h"
#include "missions/records/location.h"

class ParamArchive;

// Saved games and scripts create locations: the list takes at most this many.
inline constexpr int kMaxWorldLocations = 65536;

class WorldLocations {
 public:
  // Appends a location the list does not hold; false (with one report line)
  // when the list is full, true when it was there already.
  bool Add(Ref<Location> location);
  // Drops the list's reference; whether it held the location.
  bool Remove(const Location* location);
  // Takes the location out and appends it again.
  void MoveToEnd(const Location* location);
  void Clear() {
    locations_.clear();
    held_.clear();
  }

  std::span<const Ref<Location>> Items() const { return locations_; }
  int Size() const { return static_cast<int>(locations_.size()); }
  // Element index, or null outside the list.
  Location* At(int64_t index) const;

  // Element i gets the id -1 - i.
  void Number();
  // "Locations" (from archive version 18): "items" and one "Item%d" class
  // per location; an empty list writes nothing. The first loading pass makes every element afresh as an
  // empty dynamic location (at most kMaxWorldLocations, and no more than the
  // class has members), the second reads the links of the same elements.
  LSError Serialize(ParamArchive& archive);

 private:
  std::vector<Ref<Location>> locations_;
  // The same locations, for the duplicate test of Add.
  std::unordered_set<const Location*> held_;
};

// The process's list, the World's.
WorldLocations& TheWorldLocations();
