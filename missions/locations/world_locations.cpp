/*
 * Keeps counted references to script locations in a vector, whose order gives the ids, and the
 * same pointers in a set that answers the duplicate test. Adding, removing and clearing change
 * both; moving to the end changes the vector alone, so ids given earlier may stop matching until
 * the list is numbered again. Saving numbers the list before writing its elements in that order,
 * while loading builds empty elements in the first pass and reads into the same ones afterwards.
 */
#include "missions/locations/world_locations.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "config/param_archive.h"
#include "core/diagnostics.h"
#include "missions/locations/dynamic_location.h"

namespace world_locations {

constexpr int kLocationsMinVersion = 18;

struct ItemName {
  char text[24];
};

ItemName ItemNameOf(int index) {
  ItemName name{};
  std::snprintf(name.text, sizeof name.text, "Item%d", index);
  return name;
}

}  // namespace world_locations

bool WorldLocations::Add(Ref<Location> location) {
  if (location.IsNull()) return false;
  // Tested before the size, so adding a held location to a full list still succeeds.
  if (held_.contains(location.Get())) return true;
  if (locations_.size() >= static_cast<size_t>(kMaxWorldLocations)) {
    LstF("Too many script locations (%d); no more are made", kMaxWorldLocations);
    return false;
  }
  held_.insert(location.Get());
  locations_.push_back(std::move(location));
  return true;
}

bool WorldLocations::Remove(const Location* location) {
  const auto found = std::find_if(locations_.begin(), locations_.end(),
                                  [location](const Ref<Location>& held) { return held.Get() == location; });
  if (found == locations_.end()) return false;
  // The set holds bare pointers, so its entry goes while the vector's reference still keeps the
  // location alive.
  held_.erase(location);
  locations_.erase(found);
  return true;
}

void WorldLocations::MoveToEnd(const Location* location) {
  const auto found = std::find_if(locations_.begin(), locations_.end(),
                                  [location](const Ref<Location>& held) { return held.Get() == location; });
  if (found == locations_.end()) return;
  Ref<Location> moved = std::move(*found);
  locations_.erase(found);
  locations_.push_back(std::move(moved));
}

Location* WorldLocations::At(int64_t index) const {
  if (index < 0 || index >= static_cast<int64_t>(locations_.size())) return nullptr;
  return locations_[static_cast<size_t>(index)].Get();
}

void WorldLocations::Number() {
  for (size_t i = 0; i < locations_.size(); ++i) locations_[i]->id = -1 - static_cast<int32_t>(i);
}

LSError WorldLocations::Serialize(ParamArchive& archive) {
  using namespace world_locations;
  if (archive.GetArVersion() < kLocationsMinVersion) return LSOK;
  const bool creating = archive.IsLoading() && archive.GetPass() == 1;
  if (archive.IsSaving()) {
    // An empty list writes nothing, and loads as empty.
    if (locations_.empty()) return LSOK;
    Number();
  }
  ParamArchive child;
  if (!archive.OpenSubclass("Locations", child)) {
    if (archive.IsSaving()) return LSNoEntry;
    // A missing class means an empty saved list, so the first pass drops what the list held
    // before.
    if (creating) Clear();
    return LSOK;
  }
  int32_t count = Size();
  if (const LSError error = child.SerializeInt("items", count, 0); error != LSOK) return error;
  if (creating) {
    // A damaged count sizes nothing: the class holds "items" besides its
    // elements.
    const int members = child.GetEntryCount();
    // With 4 members in the class and a count of 10, 3 elements are made; a negative count makes
    // none.
    count = std::clamp(count, 0, std::min(kMaxWorldLocations, std::max(members - 1, 0)));
    Clear();
    locations_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      locations_.emplace_back(new DynamicLocation());
      held_.insert(locations_.back().Get());
    }
  }
  // Bounded by the list and not by the count, which a later loading pass reads without the clamp
  // above.
  for (int i = 0; i < Size(); ++i) {
    ParamArchive item;
    if (!child.OpenSubclass(ItemNameOf(i).text, item)) {
      archive.CloseSubclass(child);
      return child.OnError(LSNoEntry, ItemNameOf(i).text);
    }
    const LSError error = locations_[static_cast<size_t>(i)]->Serialize(item);
    child.CloseSubclass(item);
    if (error != LSOK) {
      archive.CloseSubclass(child);
      return error;
    }
  }
  archive.CloseSubclass(child);
  return LSOK;
}

WorldLocations& TheWorldLocations() {
  static WorldLocations locations;
  return locations;
}
