/*
 * Keeps the order of cartridges in a list and moves them between it and a magazine. A plain list
 * grows and shrinks at its end, while a revolving chamber holds a fixed number of positions, with
 * empty cartridges as place holders, and finds the current one through the cycle. Fill puts the
 * cycle back to 0 before it takes anything; GetCurrent and SetDamageFromTop count back from the
 * list's end by it.
 */
#include "game/inventory/cartridge_list.h"

#include <algorithm>

namespace cartridge_list {
namespace {

// A chamber position that keeps its round: live and not ruined.
bool KeepsRound(const Cartridge& cartridge) { return IsLiveCartridge(cartridge) && cartridge.value < 1.0f; }

// Either way a cartridge without ammunition means nothing was taken, which is what the fills test.
Cartridge TakeFor(CartridgeStack& magazine, const ChamberRules& muzzle) {
  return muzzle.takeFromTop ? magazine.TakeTopCartridge() : magazine.TakeBestCartridge();
}

}  // namespace
}  // namespace cartridge_list

const Cartridge& EmptyCartridge() {
  static const Cartridge empty{-1.0f, Ref<ObjectType>()};
  return empty;
}

const Cartridge& CartridgeList::GetCurrent() const {
  const int32_t count = items.Size();
  if (count == 0) return EmptyCartridge();
  // A plain list of 3 at cycle 0 gives 3 - 0 - 1 = 2, the top. A revolving one of 6 gives 6 at
  // cycle 0, which wraps to 0, then 5 at cycle 1 and 1 at cycle 5.
  int32_t index = count - cycle;
  if (!revolving) {
    index -= 1;
  } else if (index >= count) {
    index -= count;
  }
  // A cycle the list does not cover names no cartridge.
  if (index < 0 || index >= count) return EmptyCartridge();
  return items[index];
}

int32_t CartridgeList::LiveCount() const {
  return static_cast<int32_t>(std::count_if(items.begin(), items.end(), IsLiveCartridge));
}

void CartridgeList::SetDamageFromTop(int32_t n, float value) {
  const int32_t count = items.Size();
  if (count == 0) return;
  // A NaN fails the comparison and is stored as -1 too.
  const float damage = value >= 0.0f ? std::clamp(value, 0.0f, 1.0f) : -1.0f;
  for (int32_t i = 0; i < n; ++i) {
    int32_t index = count - cycle - i;
    if (!revolving) {
      index -= 1;
    } else if (index == count) {
      index = 0;
    }
    if (index < 0) break;
    if (index >= count) continue;
    items[index].value = damage;
  }
}

void CartridgeList::Reset(uint32_t flags, int32_t capacity) {
  cycle = 0;
  revolving = false;
  // Only a revolving chamber is padded. Inserting at 0 keeps loaded rounds at the top: 2 rounds
  // with a capacity of 6 end up at 4 and 5.
  if ((flags & ChamberRules::kRevolvingFlag) == 0) return;
  while (items.Size() < capacity) items.Insert(0, EmptyCartridge());
}

int32_t CartridgeList::Fill(CartridgeStack* magazine, const ChamberRules* muzzle, bool markDirty, int32_t count) {
  namespace cl = cartridge_list;
  if (magazine == nullptr || muzzle == nullptr) return 0;
  cycle = 0;
  int32_t taken = 0;
  if (muzzle->Revolving()) {
    taken = FillRevolving(*magazine, *muzzle, count);
  } else {
    for (int32_t i = 0; i < muzzle->chamberSize; ++i) {
      // A spent or ruined round is overwritten, not given back: with a chamber of 1, damage 0.4
      // stays and nothing is taken, while damage 1 is replaced and counts as one.
      if (i < items.Size() && cl::KeepsRound(items[i])) continue;
      const Cartridge cartridge = cl::TakeFor(*magazine, *muzzle);
      // With the magazine out, the old round at this position stays where it is.
      if (cartridge.ammo == nullptr) break;
      if (i < items.Size()) {
        items[i] = cartridge;
      } else {
        items.Add(cartridge);
      }
      ++taken;
      if (count > 0 && taken >= count) break;
    }
  }
  if (markDirty) magazine->MarkCartridgesDirty();
  return taken;
}

int32_t CartridgeList::FillRevolving(CartridgeStack& magazine, const ChamberRules& muzzle, int32_t count) {
  namespace cl = cartridge_list;
  const int32_t size = std::max(muzzle.chamberSize, 0);
  const int32_t before = items.Size();
  items.Resize(size);
  // Positions added by the resize are set explicitly, so that they read as spent.
  for (int32_t j = before; j < size; ++j) items[j] = EmptyCartridge();
  int32_t taken = 0;
  for (int32_t j = size - 1; j >= 0; --j) {
    if (cl::KeepsRound(items[j])) continue;
    // Positions below this one keep what they hold. An empty chamber of 6 with a count of 2 fills
    // 5 and 4 only.
    if (count > 0 && taken >= count) break;
    const Cartridge cartridge = cl::TakeFor(magazine, muzzle);
    if (cartridge.ammo != nullptr) {
      items[j] = cartridge;
      ++taken;
    } else {
      // Unlike the plain fill, the loop goes on, so lower spent or ruined rounds become empty as
      // well.
      items[j] = EmptyCartridge();
    }
  }
  return taken;
}

void CartridgeList::RemoveFromTop(int32_t n) {
  if (n == -1) {
    items.Clear();
    return;
  }
  // Zero and negatives other than -1 drop nothing; an n beyond the size empties the list.
  if (n <= 0) return;
  items.Resize(items.Size() - std::min(items.Size(), n));
}

void CartridgeList::Compact() {
  int32_t kept = 0;
  for (int32_t i = 0; i < items.Size(); ++i) {
    if (items[i].value < 0.0f) continue;
    // The write index never passes the read index, so no cartridge is overwritten before it is
    // read. Damages 0, -1, 1 become 0, 1: ruined rounds stay.
    if (kept != i) items[kept] = items[i];
    ++kept;
  }
  items.Resize(kept);
}

int32_t CartridgeList::AdvanceCycle(int32_t modulo) {
  int32_t next = cycle + 1;
  if (next >= modulo) next = 0;
  cycle = static_cast<int16_t>(next);
  return next;
}

int32_t CartridgeList::UnloadInto(CartridgeStack* magazine, int32_t n) {
  if (n < 1) n = items.Size();
  if (magazine == nullptr || n == 0) return 0;
  const ObjectType* const own = magazine->StackAmmo();
  int32_t moved = 0;
  for (int32_t step = 0; step < n && !items.Empty(); ++step) {
    if (magazine->CartridgeCount() >= magazine->CartridgeCapacity()) break;
    const Cartridge top = items[items.Size() - 1];
    // Tested before the removal, so a round of other ammunition remains on top of the list.
    if (top.ammo != nullptr && top.ammo.Get() != own) break;
    items.Resize(items.Size() - 1);
    if (top.ammo == nullptr) continue;
    // Spent rounds count but never enter the magazine, and empty ones use up a step uncounted.
    // Unloading live, spent, empty (top last) returns 2 and adds 1, if the magazine has room.
    if (top.value >= 0.0f) magazine->AddCartridge(top);
    ++moved;
  }
  return moved;
}
