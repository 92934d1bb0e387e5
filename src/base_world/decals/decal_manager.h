#pragma once
// The engine module that recycles decal records: three pools of free
// records, one per kind, each holding at most 32. The module made at engine
// start-up is the process's current decal manager from its construction
// (and again whenever it is attached), until it is destroyed.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/zrn/module.h"
#include "src/base_world/decals/decal.h"

namespace zrn {

class Engine;

class DecalManager final : public Module {
 public:
  static constexpr uint32_t kPoolLimit = 32;
  // The landmark's room, whatever is asked for.
  static constexpr uint32_t kLandMarkRoom = 200;

  // The type of the engine's decal manager slot.
  static const TypeInfo& Type();

  DecalManager();
  ~DecalManager() override;
  DecalManager(const DecalManager&) = delete;
  DecalManager& operator=(const DecalManager&) = delete;

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &Type() || Module::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &Type(); }
  const char* GetClassName() const override { return "DecalManager"; }
  void OnAttach() override { MakeCurrent(); }
  void MakeCurrent();

  // A record of the kind (0 static, 1 dynamic, 2 landmark) with room for
  // at least that many vertices and indices, from the pool when one fits,
  // initialised; null for any other kind.
  Decal* Acquire(int32_t kind, Material* material, Entity* entity, uint32_t flags,
                 uint32_t vertices, uint32_t indices);
  // Takes the decal out of its group, gives back its material use,
  // releases its children and pools the record, or deletes it when the
  // pool is full.
  void Release(Decal* decal);

  uint32_t PoolCount(DecalKind kind) const {
    return static_cast<uint32_t>(pools_[static_cast<size_t>(kind)].size());
  }

 private:
  // Oldest first.
  std::array<std::vector<std::unique_ptr<Decal>>, 3> pools_;
};

DecalManager* CurrentDecalManager();
// The factory of the engine's standard decal manager module.
Module* CreateDecalManager(Engine& engine);
// Releases through the current decal manager; without one the decal is
// taken apart the same way and deleted.
void ReleaseDecal(Decal* decal);

}  // namespace zrn
