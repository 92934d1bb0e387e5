// The world's decal lists and the decal operations the script natives call.

#include <algorithm>
#include <vector>

#include "src/base_world/base_world.h"
#include "src/base_world/decals/decal.h"
#include "src/base_world/decals/decal_creation.h"
#include "src/base_world/decals/decal_filing.h"
#include "src/base_world/decals/decal_manager.h"
#include "src/base_world/entity.h"

namespace zrn {
namespace world_decals {

// Both world lists are kept sorted by address, which the binary searches here depend on. Just the
// pointer values are compared, so the decal asked about is not dereferenced.
bool Contains(const std::vector<Decal*>& list, const Decal* decal) {
  return std::binary_search(list.begin(), list.end(), const_cast<Decal*>(decal));
}

void Insert(std::vector<Decal*>& list, Decal* decal) {
  const auto at = std::lower_bound(list.begin(), list.end(), decal);
  // A decal already in the list is not added a second time.
  if (at == list.end() || *at != decal) list.insert(at, decal);
}

bool Erase(std::vector<Decal*>& list, Decal* decal) {
  const auto at = std::lower_bound(list.begin(), list.end(), decal);
  if (at == list.end() || *at != decal) return false;
  list.erase(at);
  return true;
}

bool Expired(const Decal& decal, double now) {
  // A lifetime of 0 or less never expires. Filed at 10 with a lifetime of 5, a decal is expired
  // from 15 on, that moment included.
  return decal.lifetime > 0 && now - decal.filedAt >= decal.lifetime;
}

LandMarkDecal* AsLandMark(Decal* decal) {
  return decal != nullptr && decal->Kind() == DecalKind::kLandMark
             ? static_cast<LandMarkDecal*>(decal)
             : nullptr;
}

}  // namespace world_decals

void BaseWorld::AddWorldDecal(Decal& decal) {
  // Filing a decal again in the same list adds no entry but restarts its lifetime from the current
  // world time.
  decal.filedAt = worldTime_;
  world_decals::Insert(decal.IsPermanent() ? permanentDecals_ : decals_, &decal);
}

void BaseWorld::RemoveWorldDecal(Decal& decal) {
  // A decal whose lifetime or flags changed since it was filed is found in
  // the other list.
  std::vector<Decal*>& chosen = decal.IsPermanent() ? permanentDecals_ : decals_;
  std::vector<Decal*>& other = &chosen == &decals_ ? permanentDecals_ : decals_;
  if (!world_decals::Erase(chosen, &decal)) world_decals::Erase(other, &decal);
}

// Hands every listed decal to the caller and leaves both lists empty. Each half of the result is
// sorted but the whole is not, so it does not suit Contains or Erase.
std::vector<Decal*> BaseWorld::TakeWorldDecals() {
  std::vector<Decal*> all;
  all.swap(decals_);
  all.insert(all.end(), permanentDecals_.begin(), permanentDecals_.end());
  permanentDecals_.clear();
  return all;
}

void BaseWorld::SweepDecals() {
  std::vector<Decal*> gone;
  const auto sweep = [&](std::vector<Decal*>& list, bool expire) {
    // The predicate has a side effect, which works because each element is tested exactly once.
    // Erasing keeps the remaining order, so the list stays sorted.
    std::erase_if(list, [&](Decal* decal) {
      const bool release = decal->IsDeleted() || (expire && world_decals::Expired(*decal, worldTime_));
      if (release) gone.push_back(decal);
      return release;
    });
  };
  sweep(decals_, true);
  // Permanent decals leave only when marked deleted; their lifetime is not looked at.
  sweep(permanentDecals_, false);
  // Releasing waits until both lists are finished, so ReleaseDecal never runs while a list is
  // being compacted.
  for (Decal* const decal : gone) ReleaseDecal(decal);
}

// Clears the owner pointer before the entity goes away and marks the decal deleted; the next
// SweepDecals takes marked decals off the lists. Children are checked on their own, since a child
// may have a different owner from the decal it hangs on.
void BaseWorld::ForgetDecalOwner(const Entity& entity) {
  const auto forget = [&entity](Decal& decal) {
    if (decal.owner != &entity) return;
    decal.owner = nullptr;
    decal.MarkDeleted();
  };
  for (const std::vector<Decal*>* list : {&decals_, &permanentDecals_}) {
    for (Decal* const decal : *list) {
      forget(*decal);
      for (Decal* const child : decal->children) forget(*child);
    }
  }
}

bool BaseWorld::OwnsDecal(const Decal* decal) const {
  return decal != nullptr && (world_decals::Contains(decals_, decal) ||
                              world_decals::Contains(permanentDecals_, decal));
}

void BaseWorld::RemoveDecals() {
  ClearWorldDecals(*this);
}

Decal* BaseWorld::CreateDecal(Entity& entity, const float origin[3], const float direction[3],
                              float size, float angle, float lifetime, Material& material,
                              int32_t first, int32_t second) {
  // A positive second is the depth; otherwise the square's size serves. With size 32, second 8
  // gives depth 8 and second 0 gives depth 32.
  const float depth = second > 0 ? static_cast<float>(second) : size;
  // The qualified name reaches the free function, which this member would otherwise hide. Note
  // that angle and size change places in the call, and first is passed on as the flag bits.
  return zrn::CreateDecal(*this, entity, {origin[0], origin[1], origin[2]},
                          {direction[0], direction[1], direction[2]}, angle, size, depth,
                          material, lifetime, static_cast<uint32_t>(first));
}

Decal* BaseWorld::CreateLandMarkDecal(Entity& entity, const float[3], const float[3], float width,
                                      float lifetime, Material& material, Decal* previous) {
  // A previous decal of another kind is passed as null, just as if none had been given.
  return zrn::CreateLandMarkDecal(*this, entity, width, lifetime, material,
                                  world_decals::AsLandMark(previous));
}

void BaseWorld::RemoveDecal(Decal* decal) {
  // Ownership is decided by address before the pointer is dereferenced, so null or a decal in
  // neither list is ignored.
  if (OwnsDecal(decal)) zrn::RemoveDecal(*this, *decal);
}

bool BaseWorld::LandMark(const Decal* decal, LandMarkState& state) const {
  const LandMarkDecal* const landMark = world_decals::AsLandMark(const_cast<Decal*>(decal));
  // On false the caller's state is left untouched.
  if (landMark == nullptr) return false;
  state.finalized = landMark->IsBuilt();
  state.entity = landMark->owner;
  state.material = landMark->material;
  const Vector3 last = GetLastLandMarkPoint(*landMark);
  state.lastPoint[0] = last.x;
  state.lastPoint[1] = last.y;
  state.lastPoint[2] = last.z;
  return true;
}

void BaseWorld::FinalizeLandMark(Decal* decal, bool close) {
  if (LandMarkDecal* const landMark = world_decals::AsLandMark(decal); landMark != nullptr && OwnsDecal(decal))
    FinalizeLandMarkDecal(*this, *landMark, close);
}

}  // namespace zrn
