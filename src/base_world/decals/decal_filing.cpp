/*
 * Keeps each group as a doubly linked list in filing order and makes room in it when a new decal
 * arrives. Dropping a decal only unlinks it and sets the deleted flag; the record itself is
 * released later from the world's side. Children are filed in groups but reach the world only
 * through their parent, which releases them with itself.
 */
#include "src/base_world/decals/decal_filing.h"

#include <algorithm>
#include <vector>

#include "src/base_world/base_world.h"
#include "src/base_world/decals/decal.h"
#include "src/base_world/decals/decal_manager.h"

namespace zrn {
namespace decal_filing {

// Out of the group and marked deleted (its parent instead, for a child).
void Drop(DecalGroup& group, Decal& decal) {
  group.Unlink(decal);
  decal.group = nullptr;
  decal.MarkDeleted();
}

}  // namespace decal_filing

// The decal must not be linked in any group, since its old links are overwritten.
void DecalGroup::Append(Decal& decal) {
  decal.prev = tail_;
  decal.next = nullptr;
  if (tail_ != nullptr) tail_->next = &decal;
  else head_ = &decal;
  tail_ = &decal;
  decal.group = this;
  ++count_;
}

void DecalGroup::Unlink(Decal& decal) {
  // A decal of another group, or of none, is left alone, which keeps the count and both ends
  // right.
  if (decal.group != this) return;
  if (decal.prev != nullptr) decal.prev->next = decal.next;
  else head_ = decal.next;
  if (decal.next != nullptr) decal.next->prev = decal.prev;
  else tail_ = decal.prev;
  decal.next = nullptr;
  decal.prev = nullptr;
  decal.group = nullptr;
  --count_;
}

void DecalGroup::Forget() {
  for (Decal* decal = head_; decal != nullptr;) {
    Decal* const following = decal->next;
    decal->next = nullptr;
    decal->prev = nullptr;
    decal->group = nullptr;
    decal = following;
  }
  head_ = nullptr;
  tail_ = nullptr;
  count_ = 0;
}

void AddChildDecal(Decal& parent, Decal& child) {
  if (&parent == &child) return;
  std::vector<Decal*>& children = parent.children;
  // The search relies on the list being sorted by address, so children must be added through here.
  const auto at = std::lower_bound(children.begin(), children.end(), &child);
  if (at == children.end() || *at != &child) children.insert(at, &child);
  child.parent = &parent;
}

void FileDecal(Decal& decal, BaseWorld& world, DecalGroup& group, uint32_t limit) {
  decal.group = &group;
  if (decal.Kind() == DecalKind::kStatic && group.Count() > 2) {
    // A new decal covers the same-material decals whose centres lie within
    // half its size.
    const float reachSquared = (decal.size / 2) * (decal.size / 2);
    // With a size of 8 the reach is 4 and its square 16: a centre 3 away (9) is dropped, one
    // exactly 4 away stays. The next decal is read first because dropping clears the links.
    for (Decal* other = group.Oldest(); other != nullptr;) {
      Decal* const following = other->next;
      if (other->IsBuilt() && other->material == decal.material && !other->IsPermanent() &&
          (other->centre - decal.centre).SquaredSize() < reachSquared)
        decal_filing::Drop(group, *other);
      other = following;
    }
  }
  // Stops one below the limit to leave room for the newcomer: with a limit of 4 and 4 filed, one
  // goes. Unbuilt, permanent and child decals are passed over, so a group full of them can grow
  // beyond its limit.
  for (Decal* other = group.Oldest(); other != nullptr && group.Count() >= limit;) {
    Decal* const following = other->next;
    if (other->IsBuilt() && other->parent == nullptr && !other->IsPermanent())
      decal_filing::Drop(group, *other);
    other = following;
  }
  group.Append(decal);
  // The parent must be set before filing, or a child would enter the lists as a decal of its own.
  if (decal.parent == nullptr) world.AddWorldDecal(decal);
}

void MarkMeshDecalsDeleted(DecalGroup& group) {
  // Marking comes first, while the links still lead through the group; Forget then cuts them.
  for (Decal* decal = group.Oldest(); decal != nullptr; decal = decal->next) decal->MarkDeleted();
  group.Forget();
}

void ClearWorldDecals(BaseWorld& world) {
  std::vector<Decal*> all = world.TakeWorldDecals();
  for (Decal* const decal : all) ReleaseDecal(decal);
}

}  // namespace zrn
