#pragma once
// Road pieces and terrain decals of the map. Every piece of one model
// shares one RoadType, found by the model's name whatever its case: a
// solid piece (a bridge, with geometry components) can be destroyed, with
// the destruction of its "Land_" class when one exists; a pure surface
// lies on the terrain and never is. A decal is a road of its own kind.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/links/llink.h"
#include "core/ref_count.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "objects/object_destroy_anim.h"

class RoadType : public RefCount {
 public:
  // The type of the pieces of the model (the first piece's).
  explicit RoadType(LODShape& model);

  // Null once the model is gone.
  LODShape* Model() const { return model_.Get(); }
  bool Destructible() const { return destructible_; }
  // Null without a destruction configured.
  ObjectDestroyAnim* DestroyAnim() const { return destroyAnim_.Get(); }

 private:
  // A link: the pieces hold their model, and a type kept to the end must
  // not keep it past the model bank.
  LLink<LODShape> model_;
  Ref<ObjectDestroyAnim> destroyAnim_;
  bool destructible_ = false;
};

// The road types by model name (case ignored), made on first use and kept
// until Clear (the application's release of its banks).
class RoadTypes {
 public:
  // The type of the model's name; made from the model when none has it or
  // the model it was made from is gone.
  RoadType& Find(LODShape& model);
  void Clear() { types_.clear(); }
  size_t Size() const { return types_.size(); }

 private:
  std::unordered_map<std::string, Ref<RoadType>> types_;
};
RoadTypes& TheRoadTypes();

class Road : public Object {
 public:
  Road(LODShape* shape, const CreationRecord& record);

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Road || Object::IsKindOf(kind);
  }
  // The type's destruction when it has a part, else none.
  ObjectDestroyAnim* GetDestroyAnim() const override;
  // A piece that cannot be destroyed never animates.
  int32_t GetAnimationDemand(int32_t level) const override;
  size_t MemorySize() const override { return sizeof(Road); }

  const RoadType* Type() const { return type_; }

 private:
  // Not counted: the road types live until the banks are released.
  RoadType* type_ = nullptr;
};

class TerrainDecal final : public Road {
 public:
  TerrainDecal(LODShape* shape, const CreationRecord& record);
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::TerrainDecal || Road::IsKindOf(kind);
  }
  size_t MemorySize() const override { return sizeof(TerrainDecal); }
};
