#pragma once
// The small tests the character's searches over items, weapon modes and
// turrets call. A searched object shows its kind (and sub-kind) as plain
// numbers; the predicates hold what they found, so one search walks its
// objects once and stops where a predicate says so.

#include <cstdint>
#include <optional>
#include <span>

// The kind numbers a searched item shows.
struct SearchedKind {
  int32_t kind = -1;
  int32_t subKind = -1;
};

// Keeps the heaviest item among the kinds 1 to 4, 47 and 48.
template <class Item>
class HeaviestItemOfKind {
 public:
  static bool Counts(int32_t kind) { return (kind >= 1 && kind <= 4) || kind == 47 || kind == 48; }
  void operator()(Item* item, int32_t kind, float weight) {
    if (!Counts(kind) || !(weight > bestWeight_)) return;
    best_ = item;
    bestWeight_ = weight;
  }
  Item* Best() const { return best_; }

 private:
  Item* best_ = nullptr;
  float bestWeight_ = -1.0f;
};

// Stops at the first weapon mode whose flags share a bit with the mask.
template <class Mode>
class WeaponModeWithFlags {
 public:
  explicit WeaponModeWithFlags(uint32_t mask) : mask_(mask) {}
  // True (stop) once a mode matched; the mode is copied.
  bool operator()(const Mode& mode, uint32_t flags) {
    if ((flags & mask_) == 0) return false;
    found_ = mode;
    return true;
  }
  const std::optional<Mode>& Found() const { return found_; }

 private:
  uint32_t mask_;
  std::optional<Mode> found_;
};

// Stops at the first item type of the wanted value, or turret of the
// wanted id; the match is stored.
template <class Found>
class FirstOfValue {
 public:
  explicit FirstOfValue(int32_t wanted) : wanted_(wanted) {}
  bool operator()(Found* candidate, int32_t value) {
    if (value != wanted_) return false;
    found_ = candidate;
    return true;
  }
  Found* Match() const { return found_; }

 private:
  int32_t wanted_;
  Found* found_ = nullptr;
};

// An item of kind 12 decides the search: it answers whether its sub-kind
// is 45 or 46. Nullopt (search on) for any other kind.
std::optional<bool> ItemOfKind12Answer(SearchedKind kind);

// The person's search with that test: the item in the hands, then the
// secondary item, then the list; the first item of kind 12 answers, and
// no such item answers false. `kindOf` gives an item's kind numbers.
template <class Item, class KindOf>
bool SearchItemsOfKind12(Item* inHands, Item* secondary, std::span<Item* const> items, KindOf kindOf) {
  const auto answer = [&](Item* item) -> std::optional<bool> {
    return item != nullptr ? ItemOfKind12Answer(kindOf(*item)) : std::nullopt;
  };
  if (const auto first = answer(inHands)) return *first;
  if (const auto second = answer(secondary)) return *second;
  for (Item* const item : items) {
    if (const auto found = answer(item)) return *found;
  }
  return false;
}

// Both camera types are near ones (0 or 1); a negative type is not.
bool BothNearCameraTypes(int32_t first, int32_t second);
// The kinds 1 to 4.
bool IsKindOneToFour(int32_t kind);
