/*
 * Hands out decal records and takes them back, reusing pooled ones that are large enough. Acquire
 * passes ownership to the caller as a plain pointer, and a release wraps it again, strips the
 * record of its group, material and children, and then pools or deletes it. One atomic pointer
 * names the current manager, through which children are released as well. Without a manager the
 * same stripping is done and the record is deleted.
 */
#include "src/base_world/decals/decal_manager.h"

#include <algorithm>
#include <atomic>

#include "src/base_world/decals/decal_filing.h"
#include "src/base_world/decals/decal_materials.h"
#include "src/system/engine.h"

namespace zrn {
namespace decal_manager {

std::atomic<DecalManager*> gCurrent{nullptr};

bool Fits(const Decal& decal, uint32_t vertices, uint32_t indices) {
  switch (decal.Kind()) {
    case DecalKind::kStatic: {
      const auto& record = static_cast<const StaticDecal&>(decal);
      return record.IndexCapacity() >= indices && record.VertexCapacity() >= vertices;
    }
    case DecalKind::kDynamic:
      return static_cast<const DynamicDecal&>(decal).VertexCapacity() >= vertices;
    // Landmarks are all built with the same room, so any of them will do.
    case DecalKind::kLandMark:
      return true;
  }
  return false;
}

std::unique_ptr<Decal> NewRecord(DecalKind kind, uint32_t vertices, uint32_t indices) {
  switch (kind) {
    case DecalKind::kStatic:
      return std::make_unique<StaticDecal>(vertices, indices);
    case DecalKind::kDynamic:
      return std::make_unique<DynamicDecal>(vertices);
    case DecalKind::kLandMark:
      return std::make_unique<LandMarkDecal>();
  }
  return nullptr;
}

// What every release does before the record is pooled or deleted. The
// children go with their parent.
void TakeApart(Decal& decal) {
  if (decal.group != nullptr) decal.group->Unlink(decal);
  if (decal.material != nullptr) TheDecalMaterials().ReleaseUse(*decal.material);
  decal.material = nullptr;
  decal.owner = nullptr;
  // The list is emptied before the children are released, because Init does not clear it and a
  // pooled record must not keep pointers to them. Each child also loses its parent first, so
  // nothing leads back to a record being taken apart.
  std::vector<Decal*> children;
  children.swap(decal.children);
  for (Decal* const child : children) {
    child->parent = nullptr;
    ReleaseDecal(child);
  }
  decal.parent = nullptr;
}

}  // namespace decal_manager

const TypeInfo& DecalManager::Type() {
  return ModuleSlotType(ModuleSlot::kDecalManager);
}

DecalManager::DecalManager() : Module("DecalManager") {
  MakeCurrent();
}

DecalManager::~DecalManager() {
  // The exchange succeeds only if this manager is still the current one, so destroying an older
  // manager does not unseat its successor.
  DecalManager* expected = this;
  decal_manager::gCurrent.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

void DecalManager::MakeCurrent() {
  decal_manager::gCurrent.store(this, std::memory_order_release);
}

Decal* DecalManager::Acquire(int32_t kind, Material* material, Entity* entity, uint32_t flags,
                             uint32_t vertices, uint32_t indices) {
  // The kind also indexes the pools, so it is checked before it is used.
  if (kind < 0 || kind > 2) return nullptr;
  const auto decalKind = static_cast<DecalKind>(kind);
  if (decalKind == DecalKind::kLandMark) vertices = indices = kLandMarkRoom;
  std::vector<std::unique_ptr<Decal>>& pool = pools_[static_cast<size_t>(kind)];
  // Takes the longest pooled record that fits, not the tightest: a request for 10 vertices may get
  // a record with room for 100.
  const auto fitting = std::find_if(pool.begin(), pool.end(), [&](const auto& record) {
    return decal_manager::Fits(*record, vertices, indices);
  });
  std::unique_ptr<Decal> record;
  if (fitting != pool.end()) {
    record = std::move(*fitting);
    pool.erase(fitting);
  } else {
    record = decal_manager::NewRecord(decalKind, vertices, indices);
  }
  // Pooled records hold no material, so Init only takes the new use and gives none back.
  record->Init(material, entity, flags);
  // From here the record belongs to whoever files it, until it is released.
  return record.release();
}

void DecalManager::Release(Decal* decal) {
  if (decal == nullptr) return;
  std::unique_ptr<Decal> record(decal);
  decal_manager::TakeApart(*record);
  std::vector<std::unique_ptr<Decal>>& pool = pools_[static_cast<size_t>(record->Kind())];
  // Room is judged after the children have gone to their pools. If 31 static records are pooled in
  // the current manager and a static parent with one static child is released, the child takes the
  // last place and the parent is deleted.
  if (pool.size() < kPoolLimit) pool.push_back(std::move(record));
}

DecalManager* CurrentDecalManager() {
  return decal_manager::gCurrent.load(std::memory_order_acquire);
}

Module* CreateDecalManager(Engine&) {
  // The caller receives ownership of the module.
  return new DecalManager();
}

void ReleaseDecal(Decal* decal) {
  if (decal == nullptr) return;
  if (DecalManager* const manager = CurrentDecalManager()) {
    manager->Release(decal);
    return;
  }
  const std::unique_ptr<Decal> record(decal);
  decal_manager::TakeApart(*record);
}

}  // namespace zrn
